#pragma once

#include "study/PushTransport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// A mail through an SMTP server with libcurl (CurlLibrary, loaded with the first mail): STARTTLS
// required on the submission port, or TLS from the first byte, with the server's certificate
// checked and a login. libcurl's transfer
// blocks, so it runs on a thread of its own; the result comes back on the job's thread. Ending
// the job early (the program closes) stops the transfer within a second.
class MailPushJob : public PushJob
{
    Q_OBJECT
public:
    // caFile: the certificates the server's is checked against; the system's when empty.
    MailPushJob(const PushSettings &settings, const PushMessage &message, std::chrono::milliseconds timeLimit,
        const QString &caFile, QObject *parent = nullptr);
    ~MailPushJob() override;

    // The mail as it goes to the server: headers, then the text in base64, lines ending CRLF.
    static QByteArray mailText(const PushSettings &settings, const PushMessage &message);

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::thread m_thread;
};
