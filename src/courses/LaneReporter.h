#pragma once

#include "courses/LaneMessage.h"
#include "study/HandOff.h"

#include <QObject>
#include <QSet>

#include <functional>

class RunStateSummary;

// What a study lane tells the program that started it, one LaneMessage line at a time: "started"
// as its study begins, "state" whenever the run's summary changes (the course among the run's
// courses, its progress, the time studied, and what the lane is doing), and "ended" with what the
// lane's one-student queue came to: done, nothing to study, or skipped with the queue's reason.
// Nothing after the ending, nor after silence().
class LaneReporter : public QObject
{
    Q_OBJECT
public:
    // Where each line goes: one call a line, the line with its '\n'.
    using Sink = std::function<void(const QByteArray &line)>;

    LaneReporter(
        const QString &student, const RunStateSummary &summary, HandOff &handOff, Sink sink, QObject *parent = nullptr);

    // The process's standard output, unbuffered: one write a line, so that lines from one lane
    // never mix or wait in a buffer.
    static Sink standardOutput();

    // The lane has begun its student.
    void begin();
    // Nothing more is written (the lane is stopped and ends without telling an ending).
    void silence();

    // What the lane's queue tells of its student: skipped (why: the queue's reason), or found
    // with nothing left to study; then the queue's end, which the ending tells.
    void studentSkipped(const QString &why);
    void nothingLeft();
    void queueFinished();

    // The state as it stands now, as its line tells it.
    LaneMessage state() const;

Q_SIGNALS:
    // The "ended" line is written.
    void ended(LaneMessage::Result result);

private:
    void stateChanged();
    void write(const LaneMessage &message);

    const QString m_student;
    const RunStateSummary &m_summary;
    const HandOff &m_handOff;
    Sink m_sink;
    // The hand-offs told since the lane began; the lane is handed off while any is still raised.
    QSet<HandOff::Cause> m_handedOff;
    bool m_hadCourse = false;
    bool m_silent = false;
    bool m_nothingLeft = false;
    bool m_skipped = false;
    QString m_why;
    QByteArray m_lastState;
};
