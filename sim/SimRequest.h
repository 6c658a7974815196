#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the platform needs of an HTTP request, copied out of the server's request object so that
// a slow page can be answered later, after that object is gone.
struct SimRequest {
    bool post = false;
    QString host;                    // the name the browser asked for, without the port
    QString path;
    QHash<QString, QString> query;   // from the address
    QHash<QString, QString> form;    // from a url-encoded body
    QHash<QString, QString> cookies; // the last value of each name
    // Every value of each name, in the order sent: a browser that holds several cookies of one
    // name (for other paths or domains) sends them all.
    QHash<QString, QStringList> cookieValues;

    QString arg(const QString &name) const
    {
        return form.contains(name) ? form.value(name) : query.value(name);
    }
};
