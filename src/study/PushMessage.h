#pragma once

#include <QDateTime>
#include <QString>

// One message for the person's phone or mail. The queue keeps it in the store as JSON until it is
// sent; the webhook's body is the same JSON.
struct PushMessage {
    // What happened: handoff, finished, stopped, progress or test.
    QString event;
    QString title;
    QString text;
    QString student;
    QString course;
    QDateTime time;
    // As ntfy counts it: 3 ordinary, 4 high (a person is needed), 5 urgent.
    int priority = 3;

    bool operator==(const PushMessage &) const = default;

    // {"event", "student", "course", "text", "time", "title", "priority"}; time in ISO 8601 with offset.
    QString toJson() const;
    static PushMessage fromJson(const QString &json);
    // The text as one line for the subject of a mail and the like: the title, then the text.
    QString plainText() const;
};
