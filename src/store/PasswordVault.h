#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects stored passwords with a key bound to this user account: XChaCha20-Poly1305 with a
// random 32-byte key kept in the user's configuration folder. Protected values carry a version
// prefix; a value without it is legacy plain text and reads as it is.
class PasswordVault
{
public:
    // keyFolder: where the key file lives; created 0700 when missing.
    explicit PasswordVault(QString keyFolder);

    // The folder used by the program: <user configuration folder>/varnelle-assistant.
    static QString defaultKeyFolder();

    static bool isProtected(const QString &stored);

    // The stored form of a password, or nothing when the key cannot be had. The only step that
    // makes a key, when the user has none yet.
    std::optional<QString> protect(const QString &plain);
    // The password in the clear, or nothing when the value is protected and this key cannot open it
    // or there is no key. Never makes a key: a fresh one could not open anything stored before, and
    // passwords stored later would then sit under a different key from the older ones.
    std::optional<QString> unprotect(const QString &stored);

    QString keyFilePath() const;

private:
    bool loadOrCreateKey();
    bool loadKey();
    bool readKey();

    QString m_keyFolder;
    QByteArray m_key;
};
