#pragma once

#include "store/PushSettings.h"
#include "study/PushMessage.h"

#include <QObject>

// One message on its way. It reports once, then goes (deleteLater) by itself.
class PushJob : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None,
        // No connection: the server is down, its name unknown, the network away.
        Unreachable,
        // No answer within the time limit.
        TimedOut,
        // The server answered and refused the message (an HTTP error, a recipient turned down).
        Refused,
        // The mail server turned the login down.
        LoginRefused,
        // The secured connection could not be set up (a certificate that does not check).
        Insecure,
        // The settings cannot be sent to (an address that is no address).
        Unusable,
    };
    Q_ENUM(Failure)

    using QObject::QObject;

Q_SIGNALS:
    // detail: what the server or the library said, for the journal; never a secret.
    void finished(PushJob::Failure failure, const QString &detail);
};

// How a message leaves the program: the network in the program, the same over loopback in tests.
// Sending never waits on the caller's thread; several jobs may be under way at once.
class PushTransport
{
public:
    virtual ~PushTransport() = default;
    // The job is owned by the transport; connect to finished at once, it is reported later.
    virtual PushJob *send(const PushSettings &settings, const PushMessage &message) = 0;
};
