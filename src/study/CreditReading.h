#pragma once

#include <QString>

#include <optional>

// A course's row of the platform's course table as the study report turns it into credited time.
// The run relies only on the progress column ("35%", "已完成" or "100%"); the table the platform
// shows also has a required-time and a studied-time column ("要求学习时间", "已学时间", as H:MM:SS),
// which are read where its header names them and left out where it does not.
struct CreditReading {
    QString progress;
    // The course's required time: the table's column, or else the student's minutes per course,
    // which is the time the student is told each course requires.
    std::optional<qint64> requiredSeconds;
    // The time the platform has credited, when the table shows it.
    std::optional<qint64> studiedSeconds;

    // The credited time. From the studied column when there is one: it is what the platform has
    // credited, to the second. Otherwise the percentage (a finished text is 100%) of the required
    // time; the platform rounds its percentage down, so this is at most one percent short. None
    // when neither gives a time.
    std::optional<qint64> creditedSeconds() const;
    // How far short of the credited time creditedSeconds() may be: nothing from the studied
    // column, one percent of the required time from the percentage.
    qint64 resolutionSeconds() const;

    // "H:MM:SS" or "H:MM" as a length of time, in seconds; hours may pass 24. None for any other
    // text.
    static std::optional<qint64> durationSeconds(const QString &text);
    // The share a progress text shows, in percent: "35%" is 35, "已完成" is 100. None for any other
    // text.
    static std::optional<double> percentOf(const QString &progress);
};
