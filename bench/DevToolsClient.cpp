#include "DevToolsClient.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

bool DevToolsClient::open(const QUrl &browserSocket, int timeoutMs)
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &DevToolsClient::received, Qt::UniqueConnection);
    QEventLoop loop;
    connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_socket.open(browserSocket);
    loop.exec();
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void DevToolsClient::close()
{
    m_socket.close();
}

void DevToolsClient::received(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    // Events are not asked for; only answers are kept.
    if (object.contains(QLatin1String("id")))
        m_answers[object.value(QLatin1String("id")).toInt()] = object;
}

QJsonObject DevToolsClient::call(
    const QString &method, const QJsonObject &params, const QString &session, int timeoutMs)
{
    const int id = m_next++;
    QJsonObject message {
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection answered = connect(&m_socket, &QWebSocket::textMessageReceived, &loop, [&] {
        if (m_answers.count(id))
            loop.quit();
    });
    connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    if (!m_answers.count(id)) {
        limit.start(timeoutMs);
        loop.exec();
    }
    disconnect(answered);
    const auto found = m_answers.find(id);
    if (found == m_answers.end())
        return {{QStringLiteral("error"), QStringLiteral("no answer")}};
    const QJsonObject answer = found->second;
    m_answers.erase(found);
    if (answer.contains(QLatin1String("error")))
        return {{QStringLiteral("error"), answer.value(QLatin1String("error"))}};
    return answer.value(QLatin1String("result")).toObject();
}

QString DevToolsClient::firstPage()
{
    const QJsonArray targets = call(QStringLiteral("Target.getTargets")).value(QLatin1String("targetInfos")).toArray();
    for (const QJsonValue &target : targets) {
        if (target[QLatin1String("type")].toString() == QLatin1String("page"))
            return target[QLatin1String("targetId")].toString();
    }
    return {};
}

QString DevToolsClient::newPage(const QUrl &url)
{
    return call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), url.toString()}})
        .value(QLatin1String("targetId"))
        .toString();
}

QString DevToolsClient::attach(const QString &targetId)
{
    return call(QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}})
        .value(QLatin1String("sessionId"))
        .toString();
}

QVariant DevToolsClient::evaluate(const QString &session, const QString &script, int timeoutMs)
{
    const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), script}, {QStringLiteral("returnByValue"), true}}, session, timeoutMs);
    if (result.contains(QLatin1String("error")) || result.contains(QLatin1String("exceptionDetails")))
        return {};
    return result.value(QLatin1String("result")).toObject().value(QLatin1String("value")).toVariant();
}
