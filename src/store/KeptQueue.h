#pragma once

#include "store/FinishAction.h"

#include <QList>
#include <QString>

#include <optional>

// The study queue as the store keeps it while it is on: the ticked students in their order, how
// far the queue has come with each, the finishing action after the last one and the minutes per
// course. Only names are kept; the passwords stay in table xy, protected.
struct KeptQueue {
    enum class StudentState { Waiting, Studying, Done, Skipped };
    struct Student {
        QString name;
        StudentState state = StudentState::Waiting;
        bool operator==(const Student &) const = default;
    };

    QList<Student> students;
    // Kept as its number (finishActionNumber); a number no action has makes the record damaged.
    FinishAction finishAction = FinishAction::Stop;
    int minutesPerCourse = 600;
    // The course list's address as the queue last found it; empty before the first student's.
    QString courseListUrl;
    // How many students study at once, each in a lane of their own; 1 studies them one after
    // another in the program itself. A queue kept before there were lanes reads as 1.
    int laneCount = 1;

    bool operator==(const KeptQueue &) const = default;

    // The first student that is waiting or studying; -1 when none is left.
    int current() const;

    QString toJson() const;
    // None, with problem set, for text that is not such a queue.
    static std::optional<KeptQueue> fromJson(const QString &json, QString &problem);
    static QString stateText(StudentState state);
};
