#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include <functional>

class QNetworkReply;
class QUrlQuery;
class SimPlatform;

// The simulated platform as the endurance run reaches it: through its control endpoint on the
// control-only port, which stays reachable while a network fault refuses, resets or holds the
// platform's own. Its state is read once a second and handed on; its switches are asked by name.
class PlatformControl : public QObject
{
    Q_OBJECT
public:
    explicit PlatformControl(const SimPlatform &platform, QObject *parent = nullptr);

    void startPolling(int intervalMs = 1000);
    void stopPolling() { m_poll.stop(); }

    // What the control said: empty problem when it took the request, and the state after it.
    using Answer = std::function<void(const QString &problem, const QJsonObject &state)>;
    void send(const QUrlQuery &query, Answer answer);

Q_SIGNALS:
    void stateRead(const QJsonObject &state);

private:
    void poll();
    QNetworkReply *get(const QString &path, const QUrlQuery &query);

    const SimPlatform &m_platform;
    QNetworkAccessManager m_network;
    QTimer m_poll;
    QNetworkReply *m_pending = nullptr; // the state asked for and not answered yet
};
