#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// Where the program cannot go on by itself, it tells the person at the computer and waits:
// nothing is pressed or typed on a guess. Each cause is told once, and again only after the
// situation has changed (the part that raised it clears it); the window layer turns a hand-off
// into a tray notification and a window asking for attention.
class HandOff : public QObject
{
    Q_OBJECT
public:
    enum class Cause {
        // Tab page 0 shows a login page the program cannot fill: a captcha or a form it does not know.
        UnknownLoginForm,
        // The login page of a re-login led to a page outside the platform: no password was typed.
        LoginOffPlatform,
        // The platform turned the stored password down on a re-login.
        WrongPassword,
        // The session keeps ending: the re-logins allowed for the hour are used up.
        ReloginsUsedUp,
        // The run's minute tick has failed on many ticks in a row.
        RunTickFailing,
        // A box over the main window that the dismissal cannot answer has stayed open.
        UnansweredBox,
        // The run kept from the last start cannot be taken up by itself; it stays kept.
        ResumeFailed,
        // A student of the study queue could not be logged in or their course list not read; the
        // queue goes on with the next student.
        QueueStudentSkipped,
        // Loads of the run's pages have failed for the network or the platform's server for a long
        // time; the program goes on trying.
        NetworkDown,
    };
    Q_ENUM(Cause)

    explicit HandOff(QObject *parent = nullptr);

    // Tells the cause with its text, unless it is told already and not cleared since.
    void raise(Cause cause, const QString &text);
    // The situation behind the cause has changed; the next raise tells it again.
    void clear(Cause cause);
    bool isRaised(Cause cause) const { return m_raised.contains(cause); }

Q_SIGNALS:
    void handedOff(HandOff::Cause cause, const QString &text);

private:
    QSet<Cause> m_raised;
};
