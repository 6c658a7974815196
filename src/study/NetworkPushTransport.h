#pragma once

#include "study/PushTransport.h"

#include <QObject>

#include <chrono>

class QNetworkAccessManager;

// The program's way out: ntfy and webhooks over HTTP(S), mail over SMTP with libcurl. Jobs are its
// children; those still under way when it goes are stopped.
class NetworkPushTransport : public QObject, public PushTransport
{
    Q_OBJECT
public:
    // caFile: what the mail server's certificate is checked against (tests give their own); the
    // system's certificates when empty.
    explicit NetworkPushTransport(std::chrono::milliseconds timeLimit, QString caFile = {}, QObject *parent = nullptr);
    ~NetworkPushTransport() override;

    PushJob *send(const PushSettings &settings, const PushMessage &message) override;

private:
    std::chrono::milliseconds m_timeLimit;
    QString m_caFile;
    QNetworkAccessManager *m_network;
};
