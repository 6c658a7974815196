#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebSocket>

#include <map>

// A client of a Chromium's remote debugging protocol over its browser socket, for a benchmark
// that drives a Chromium through the same pages as the program: calls wait for their answer in a
// local event loop. Page targets are attached in flat mode, their calls carry the session's id.
class DevToolsClient : public QObject
{
    Q_OBJECT
public:
    // Connects to the browser socket (ws://127.0.0.1:port/devtools/browser/...).
    bool open(const QUrl &browserSocket, int timeoutMs);
    void close();

    // The result of the call, or an object with an "error" member when it failed or did not answer
    // within timeoutMs. session: the attached page's, empty for the browser itself.
    QJsonObject call(
        const QString &method, const QJsonObject &params = {}, const QString &session = {}, int timeoutMs = 10000);

    // The id of the first page target, a new one for url, and the session of an attached target.
    QString firstPage();
    QString newPage(const QUrl &url);
    QString attach(const QString &targetId);
    // Evaluates a script in the page and gives its value by value; invalid on a failure.
    QVariant evaluate(const QString &session, const QString &script, int timeoutMs = 5000);

private:
    void received(const QString &message);

    QWebSocket m_socket;
    int m_next = 1;
    std::map<int, QJsonObject> m_answers;
};
