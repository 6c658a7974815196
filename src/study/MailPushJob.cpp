#include "study/MailPushJob.h"

#include "study/CurlLibrary.h"
#include "study/HttpPushJob.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <cstring>

namespace {

// What the worker thread needs, as bytes ready for libcurl; sent counts the bytes of mail already
// handed over.
struct Transfer {
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray from;
    QByteArray recipient;
    QByteArray caFile;
    QByteArray mail;
    qsizetype sent = 0;
    long timeLimitMs = 0;
    bool startTls = true;
};

// libcurl calls this repeatedly until it returns 0, which ends the mail. With 1500 bytes of mail
// and room for 1000, the calls return 1000, 500 and 0.
size_t readMail(char *buffer, size_t size, size_t count, void *data)
{
    auto *transfer = static_cast<Transfer *>(data);
    const qsizetype left = transfer->mail.size() - transfer->sent;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    std::memcpy(buffer, transfer->mail.constData() + transfer->sent, size_t(n));
    transfer->sent += n;
    return size_t(n);
}

// A non-zero return makes libcurl abort the transfer. The resulting error code is not reported,
// because the thread drops its result once the flag is set.
int progress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool> *>(data)->load() ? 1 : 0;
}

PushJob::Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return PushJob::Failure::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_GOT_NOTHING:
        return PushJob::Failure::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return PushJob::Failure::TimedOut;
    case CURLE_LOGIN_DENIED:
        return PushJob::Failure::LoginRefused;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return PushJob::Failure::Insecure;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return PushJob::Failure::Unusable;
    default:
        return PushJob::Failure::Refused;
    }
}

// The result and libcurl's own words for it. Runs on the job's thread.
std::pair<PushJob::Failure, QString> transfer(const CurlLibrary &lib, Transfer &t, std::atomic<bool> &cancel)
{
    CURL *curl = lib.easyInit();
    if (!curl)
        return {PushJob::Failure::Refused, QStringLiteral("libcurl")};
    char error[CURL_ERROR_SIZE] = {};
    curl_slist *recipients = lib.slistAppend(nullptr, t.recipient.constData());
    lib.easySetopt(curl, CURLOPT_URL, t.url.constData());
    lib.easySetopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    lib.easySetopt(curl, CURLOPT_USERNAME, t.user.constData());
    lib.easySetopt(curl, CURLOPT_PASSWORD, t.password.constData());
    lib.easySetopt(curl, CURLOPT_MAIL_FROM, t.from.constData());
    lib.easySetopt(curl, CURLOPT_MAIL_RCPT, recipients);
    lib.easySetopt(curl, CURLOPT_UPLOAD, 1L);
    lib.easySetopt(curl, CURLOPT_READFUNCTION, readMail);
    lib.easySetopt(curl, CURLOPT_READDATA, &t);
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, t.timeLimitMs);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, t.timeLimitMs);
    // Keeps libcurl from using signals for its timeouts, which would not suit a transfer outside
    // the main thread.
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &cancel);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (!t.caFile.isEmpty())
        lib.easySetopt(curl, CURLOPT_CAINFO, t.caFile.constData());
    const CURLcode code = lib.easyPerform(curl);
    // libcurl keeps just a pointer to the list, so it may be freed only after the transfer.
    lib.slistFreeAll(recipients);
    lib.easyCleanup(curl);
    // Forgets the password as soon as it has been used.
    t.password.fill('\0');
    QString detail;
    // The buffer stays empty when libcurl has nothing more exact to say; the general text for the
    // code is used then.
    if (code != CURLE_OK)
        detail = QString::fromUtf8(error[0] ? error : lib.easyStrerror(code));
    return {failureOf(code), detail};
}

// Angle brackets are refused as well as line breaks: addresses are put between < and >, and one
// inside would end the address early.
bool plainLine(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('<'))
        && !text.contains(QLatin1Char('>'));
}

} // namespace

QByteArray MailPushJob::mailText(const PushSettings &settings, const PushMessage &message)
{
    const QString from = settings.mailFrom.isEmpty() ? settings.mailUser : settings.mailFrom;
    QByteArray mail;
    mail += "From: " + HttpPushJob::encodedHeader(QStringLiteral("挂机助手")) + " <" + from.toUtf8() + ">\r\n";
    mail += "To: <" + settings.mailTo.trimmed().toUtf8() + ">\r\n";
    mail += "Subject: " + HttpPushJob::encodedHeader(message.title) + "\r\n";
    mail += "Date: " + message.time.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    mail
        += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@varnelle-assistant>\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = message.text.toUtf8().toBase64();
    for (qsizetype i = 0; i < body.size(); i += 76)
        mail += body.mid(i, 76) + "\r\n";
    return mail;
}

MailPushJob::MailPushJob(const PushSettings &settings, const PushMessage &message, std::chrono::milliseconds timeLimit,
    const QString &caFile, QObject *parent)
    : PushJob(parent)
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    const QString from = settings.mailFrom.isEmpty() ? settings.mailUser : settings.mailFrom;
    const QString host = settings.mailServer.trimmed();
    // Nothing taken from the settings may reach the mail's envelope or headers as more than one value.
    if (host.isEmpty() || settings.mailTo.trimmed().isEmpty() || !plainLine(settings.mailTo) || !plainLine(from)
        || !plainLine(host) || host.contains(QLatin1Char('/')) || settings.mailPort <= 0 || settings.mailPort > 65535) {
        QTimer::singleShot(0, this, [this] {
            Q_EMIT finished(Failure::Unusable, QStringLiteral("邮件设置不完整"));
            deleteLater();
        });
        return;
    }
    // Loaded here, on the job's thread, before the transfer's thread needs it.
    const CurlLibrary *curl = CurlLibrary::instance();
    if (!curl) {
        QTimer::singleShot(0, this, [this] {
            Q_EMIT finished(Failure::Refused, QStringLiteral("libcurl"));
            deleteLater();
        });
        return;
    }
    auto data = std::make_shared<Transfer>();
    const bool tls = settings.mailSecurity == PushSettings::MailSecurity::Tls;
    data->url = (tls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) + host.toUtf8() + ':'
        + QByteArray::number(settings.mailPort);
    data->user = settings.mailUser.toUtf8();
    data->password = settings.secret.toUtf8();
    data->from = '<' + from.trimmed().toUtf8() + '>';
    data->recipient = '<' + settings.mailTo.trimmed().toUtf8() + '>';
    data->caFile = caFile.toLocal8Bit();
    data->mail = mailText(settings, message);
    data->timeLimitMs = long(timeLimit.count());
    const QPointer<MailPushJob> self(this);
    m_thread = std::thread([self, curl, data, cancel = m_cancel] {
        const auto [failure, detail] = transfer(*curl, *data, *cancel);
        if (cancel->load())
            return;
        // Queued to the job's thread; dropped if the job has gone meanwhile.
        QMetaObject::invokeMethod(
            self.data(),
            [self, failure = failure, detail = detail] {
                if (!self)
                    return;
                Q_EMIT self->finished(failure, detail);
                self->deleteLater();
            },
            Qt::QueuedConnection);
    });
}

MailPushJob::~MailPushJob()
{
    // The flag goes up before the join, or closing would wait for the transfer to end or reach its
    // time limit. The join is needed after a finished transfer too, as destroying a joinable
    // std::thread ends the program; a job that failed its checks has not started one.
    m_cancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
}
