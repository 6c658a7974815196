#pragma once

#include "store/FinishAction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The automatic run as the store keeps it while it is on, so that a program that did not end by
// the person's hand (a crash, a kill, a power cut) can take it up again at its next start. Only
// the student's name is kept: the password stays in table xy, protected.
struct KeptRun {
    enum class CourseState { Waiting, Open, Finished };
    struct Course {
        QString name;
        CourseState state = CourseState::Waiting;
        bool operator==(const Course &) const = default;
    };

    QString student;
    QString courseListUrl;
    // Kept as its number (finishActionNumber); a number no action has makes the record damaged.
    FinishAction finishAction = FinishAction::Stop;
    // The ticked courses, in the order the run takes them.
    QList<Course> courses;
    bool active = false;
    // When the record was last written; tells how long the run was interrupted.
    QDateTime updatedAt;

    bool operator==(const KeptRun &) const = default;

    // The course list as the store holds it: a JSON array of {"name", "state"}.
    QString coursesJson() const;
    // None, with problem set, for text that is not such an array or holds a value out of range.
    static std::optional<QList<Course>> coursesFromJson(const QString &json, QString &problem);
    static QString stateText(CourseState state);
};
