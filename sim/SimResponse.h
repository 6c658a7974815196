#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// An answer of the platform, written to the socket by the server when it is due.
struct SimResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool page = false; // an HTML page, which the slow-page fault delays

    static SimResponse html(const QString &text, int status = 200);
    static SimResponse json(const QJsonObject &object, int status = 200);
    static SimResponse redirect(const QString &location);
    static SimResponse notFound();
};
