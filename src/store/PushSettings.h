#pragma once

#include <QString>

// Where the program sends word of what needs a person and of how the run went, as "设置" keeps it
// (table pushset, one row). The secret is the mail login's password or the access token of an
// ntfy topic or a webhook; the store protects it as it does the students' passwords.
struct PushSettings {
    enum class Kind { Off, Ntfy, Webhook, Mail };
    // How the mail server's connection is secured; a plain one is not offered.
    enum class MailSecurity { StartTls, Tls };

    Kind kind = Kind::Off;
    // The ntfy topic's or the webhook's address.
    QString address;
    // The mail's recipient. Each way keeps its own address, so that choosing another way never
    // offers the address of the one before.
    QString mailTo;
    QString mailServer;
    int mailPort = 587;
    MailSecurity mailSecurity = MailSecurity::StartTls;
    QString mailUser;
    // The sender's address; the login when empty.
    QString mailFrom;
    QString secret;
    // "每小时报告进度".
    bool hourlyProgress = false;

    bool operator==(const PushSettings &) const = default;

    // Where the chosen way sends: the recipient for mail, else the address.
    QString target() const { return kind == Kind::Mail ? mailTo : address; }

    static QString kindName(Kind kind);
    static Kind kindFromName(const QString &name);
};
