/*
 * Writes a message as compact JSON and reads it back under the same seven keys, so a key renamed
 * on one side only would lose its field, also for messages already queued.
 */
#include "study/PushMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

QString PushMessage::toJson() const
{
    // Qt writes a local time without its offset; fixing the offset first makes it appear, as in
    // "+08:00". This format drops milliseconds, so a message read back may not equal the original.
    const QJsonObject object {
        {QStringLiteral("event"), event},
        {QStringLiteral("student"), student},
        {QStringLiteral("course"), course},
        {QStringLiteral("text"), text},
        {QStringLiteral("time"), time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)},
        {QStringLiteral("title"), title},
        {QStringLiteral("priority"), priority},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is no JSON object gives empty strings, an invalid time and priority 3.
PushMessage PushMessage::fromJson(const QString &json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    PushMessage message;
    message.event = object.value(QStringLiteral("event")).toString();
    message.student = object.value(QStringLiteral("student")).toString();
    message.course = object.value(QStringLiteral("course")).toString();
    message.text = object.value(QStringLiteral("text")).toString();
    message.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODate);
    message.title = object.value(QStringLiteral("title")).toString();
    message.priority = object.value(QStringLiteral("priority")).toInt(3);
    return message;
}

QString PushMessage::plainText() const
{
    return title + QStringLiteral("：") + text;
}
