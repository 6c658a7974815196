#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// One client connection to the platform on a plain socket, for the tests of its network faults: it
// tells a refused connection from a reset one, an orderly close and no answer at all, which an HTTP
// client library folds into one error. It waits in the event loop, so the platform, which runs in
// the same thread, goes on meanwhile. Outcomes are words, to be compared in tables:
// "connected", "refused", "answered", "reset", "closed", "no answer".
class SimNetProbe
{
public:
    SimNetProbe() = default;
    SimNetProbe(const SimNetProbe &) = delete;
    SimNetProbe &operator=(const SimNetProbe &) = delete;
    ~SimNetProbe() { close(); }

    QString connectTo(const QHostAddress &address, quint16 port, int timeoutMs = 5000)
    {
        close();
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        m_fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return QStringLiteral("no socket");
        int result = 0;
        if (v6) {
            sockaddr_in6 to {};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            memcpy(&to.sin6_addr, &bytes, sizeof to.sin6_addr);
            result = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        } else {
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(address.toIPv4Address());
            result = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        }
        if (result != 0 && errno != EINPROGRESS)
            return failure(errno);
        if (result != 0) {
            if (!wait(QSocketNotifier::Write, timeoutMs))
                return QStringLiteral("no answer");
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0)
                return failure(error);
        }
        return QStringLiteral("connected");
    }

    // Sends one request for host and waits up to timeoutMs for its whole answer.
    QString ask(const QByteArray &host, const QByteArray &path, int timeoutMs = 5000)
    {
        if (m_fd < 0)
            return QStringLiteral("not connected");
        const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: keep-alive\r\n\r\n";
        if (::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) < 0)
            return failure(errno);
        return answer(timeoutMs);
    }

    // What comes on the connection within timeoutMs without a request: "no answer" while it is
    // held open.
    QString listen(int timeoutMs) { return answer(timeoutMs); }

    int status() const { return m_status; } // of the last answer
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    static QString failure(int error)
    {
        switch (error) {
        case ECONNREFUSED:
            return QStringLiteral("refused");
        case ECONNRESET:
        case EPIPE:
            return QStringLiteral("reset");
        default:
            return QStringLiteral("error %1").arg(error);
        }
    }

    bool wait(QSocketNotifier::Type type, int timeoutMs)
    {
        if (timeoutMs <= 0)
            return false;
        QSocketNotifier notifier(m_fd, type);
        QEventLoop loop;
        bool ready = false;
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&]() {
            ready = true;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return ready;
    }

    QString answer(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray got;
        for (;;) {
            if (!wait(QSocketNotifier::Read, int(deadline.remainingTime())))
                return QStringLiteral("no answer");
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0)
                return QStringLiteral("closed");
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return failure(errno);
            }
            got.append(buffer, qsizetype(n));
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            // The whole body too, so that the connection is ready for the next request.
            qsizetype length = 0;
            for (const QByteArray &line : got.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (got.size() < end + 4 + length)
                continue;
            m_status = got.mid(9, 3).toInt();
            return QStringLiteral("answered");
        }
    }

    int m_fd = -1;
    int m_status = 0;
};
