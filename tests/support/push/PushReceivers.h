#pragma once

// Local receivers for pushed messages, on loopback only: an HTTP one for ntfy topics and webhooks,
// a TCP one that takes connections and never answers, and the mail server of python3-aiosmtpd
// behind STARTTLS with a login and a certificate of its own.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>

struct ReceivedPush {
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 atMs = 0;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
    // A header as RFC 2047 encodes UTF-8 ("=?UTF-8?B?...?="), decoded.
    QString decodedHeader(const QByteArray &name) const
    {
        const QByteArray value = header(name);
        if (value.startsWith("=?UTF-8?B?") && value.endsWith("?="))
            return QString::fromUtf8(QByteArray::fromBase64(value.mid(10, value.size() - 12)));
        return QString::fromUtf8(value);
    }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Everything received, as text, to look for what must never be sent.
    QByteArray all() const
    {
        QByteArray out = path + '\n';
        for (const auto &h : headers)
            out += h.first + ": " + h.second + '\n';
        return out + body;
    }
};

// Answers every request with `status` and keeps what it got.
class HttpPushReceiver : public QAbstractHttpServer
{
public:
    // port 0: a free one.
    explicit HttpPushReceiver(quint16 port = 0)
    {
        auto *tcp = new QTcpServer(this);
        if (tcp->listen(QHostAddress::LocalHost, port)) {
            bind(tcp);
            m_port = tcp->serverPort();
        }
        m_clock.start();
    }
    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/varnelle-test")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    int status = 200;
    // Sent as Location with the status (a redirect) when set.
    QByteArray location;
    QList<ReceivedPush> received;

    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        received.append(
            ReceivedPush {request.url().path().toUtf8(), request.headers(), request.body(), m_clock.elapsed()});
        QHttpServerResponder responder = makeResponder(request, socket);
        if (location.isEmpty())
            responder.write(QHttpServerResponder::StatusCode(status));
        else
            responder.write({{QByteArrayLiteral("Location"), location}}, QHttpServerResponder::StatusCode(status));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    quint16 m_port = 0;
    QElapsedTimer m_clock;
};

// Takes connections and says nothing: a server that is far too slow.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                m_sockets.append(socket);
        });
    }
    int connections() const { return int(m_sockets.size()); }

private:
    QList<QTcpSocket *> m_sockets;
};

// A port nothing listens on (as far as anything can say).
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// python3-aiosmtpd on loopback, STARTTLS required, one login accepted. Each mail it takes comes out
// as one JSON line (from, to, subject, body, raw).
class SmtpPushReceiver
{
public:
    SmtpPushReceiver(const QString &user, const QString &password)
    {
        m_port = freePort();
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
            return;
        }
        m_certFile = cert;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        // Debian's interpreter, which has Debian's python3-aiosmtpd.
        m_process->start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VARNELLE_SOURCE_DIR "/tests/support/push/smtp_receiver.py"), QString::number(m_port), cert,
                key, user, password});
        // Waits for its "ready" line, for its end, or for the time limit, whichever comes first.
        QEventLoop ready;
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this, &ready] {
            readLines();
            if (m_ready)
                ready.quit();
        });
        QObject::connect(m_process.get(), &QProcess::finished, &ready, &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::errorOccurred, &ready, &QEventLoop::quit);
        QTimer::singleShot(20000, &ready, &QEventLoop::quit);
        if (m_process->state() != QProcess::NotRunning)
            ready.exec();
        QObject::disconnect(m_process.get(), &QProcess::readyReadStandardOutput, nullptr, nullptr);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] { readLines(); });
        if (!m_ready)
            m_error = QStringLiteral("smtp_receiver.py: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
    }
    ~SmtpPushReceiver()
    {
        if (m_process) {
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(5000))
                m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    // Empty when it runs; why not otherwise.
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString certFile() const { return m_certFile; }
    QList<QJsonObject> received;

private:
    void readLines()
    {
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            if (line == "ready")
                m_ready = true;
            else if (!line.isEmpty())
                received.append(QJsonDocument::fromJson(line).object());
        }
    }

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_certFile;
    QString m_error;
    bool m_ready = false;
    std::unique_ptr<QProcess> m_process;
};
