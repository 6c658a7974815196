/*
 * Turns the changes of one student's run into message lines for a sink. Signals from the summary
 * and the hand-offs lead to stateChanged(), which builds the whole state anew and passes it on
 * only when its line differs from the last one. The queue's verdicts are merely noted until
 * queueFinished() picks one result, so they have to come before it.
 */
#include "courses/LaneReporter.h"

#include "courses/RunStateSummary.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

LaneReporter::LaneReporter(
    const QString &student, const RunStateSummary &summary, HandOff &handOff, Sink sink, QObject *parent)
    : QObject(parent)
    , m_student(student)
    , m_summary(summary)
    , m_handOff(handOff)
    , m_sink(std::move(sink))
{
    connect(&summary, &RunStateSummary::changed, this, &LaneReporter::stateChanged);
    connect(&handOff, &HandOff::handedOff, this, [this](HandOff::Cause cause) {
        // A student skipped ends the lane; that is its ending's to tell.
        if (cause == HandOff::Cause::QueueStudentSkipped)
            return;
        // Causes stay in the set for good; state() asks whether each is still raised.
        m_handedOff.insert(cause);
        stateChanged();
    });
}

LaneReporter::Sink LaneReporter::standardOutput()
{
    // A program that started the lane and is gone must not end it by a signal in the middle of a
    // write: the lane learns of it from its standard input.
    std::signal(SIGPIPE, SIG_IGN);
    return [](const QByteArray &line) {
        const char *data = line.constData();
        auto left = static_cast<std::size_t>(line.size());
        // A write may take only part of the line: if 50 of 120 bytes go, the next round sends the
        // other 70.
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            // With SIGPIPE ignored, a reader that is gone shows here as -1, and the rest of the
            // line is dropped.
            if (written <= 0)
                return;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    };
}

void LaneReporter::begin()
{
    write(LaneMessage::started(m_student));
}

void LaneReporter::silence()
{
    m_silent = true;
}

LaneMessage LaneReporter::state() const
{
    const RunStateSummary::Parts parts = m_summary.parts();
    LaneMessage m;
    m.kind = LaneMessage::Kind::State;
    m.student = m_student;
    m.course = parts.course;
    m.courses = parts.courses;
    m.progress = parts.progress;
    m.elapsedMs = parts.elapsedMs;
    m.text = m_summary.panelText();
    m.activity = m_hadCourse ? LaneMessage::Activity::Studying : LaneMessage::Activity::LoggingIn;
    for (const HandOff::Cause cause : m_handedOff) {
        if (m_handOff.isRaised(cause))
            m.activity = LaneMessage::Activity::HandedOff;
    }
    return m;
}

void LaneReporter::stateChanged()
{
    // Set before state() reads it, and never reset: a course number back at 0 still counts as
    // studying.
    if (m_summary.parts().course > 0)
        m_hadCourse = true;
    const QByteArray line = state().toLine();
    // The summary tells the same state again on its refresh while nothing has moved on.
    if (m_silent || line == m_lastState)
        return;
    m_lastState = line;
    m_sink(line);
}

void LaneReporter::studentSkipped(const QString &why)
{
    m_skipped = true;
    m_why = why;
}

void LaneReporter::nothingLeft()
{
    m_nothingLeft = true;
}

void LaneReporter::queueFinished()
{
    if (m_silent)
        return;
    const LaneMessage::Result result = m_skipped ? LaneMessage::Result::Skipped
        : m_nothingLeft                          ? LaneMessage::Result::Nothing
                                                 : LaneMessage::Result::Done;
    write(LaneMessage::ended(m_student, result, m_skipped ? m_why : QString()));
    // After the write, which silence would swallow, and before the signal, so that a slot causing
    // a state change adds no line after the ending.
    m_silent = true;
    Q_EMIT ended(result);
}

void LaneReporter::write(const LaneMessage &message)
{
    if (m_silent)
        return;
    m_sink(message.toLine());
}
