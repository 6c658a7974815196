#include "EnduranceRun.h"

#include "PlatformControl.h"
#include "ProcessTree.h"
#include "Spread.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <cmath>
#include <cstdio>
#include <signal.h>

EnduranceRun::EnduranceRun(
    PlatformControl &control, ProgramUnderTest &program, EndurancePlan plan, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_program(program)
    , m_plan(std::move(plan))
    , m_settings(settings)
{
    connect(&m_control, &PlatformControl::stateRead, this, &EnduranceRun::stateRead);
    connect(&m_program, &ProgramUnderTest::lineRead, this, &EnduranceRun::lineRead);
}

void EnduranceRun::start()
{
    m_wall.start();
    m_lastTickMs = m_program.elapsedMs();
    // The render process the program told before the run began.
    for (const ProgramUnderTest::Line &line : m_program.lines())
        lineRead(line);
    m_control.startPolling(1000);
}

void EnduranceRun::say(const QString &text) const
{
    std::printf("  %6.2f min  %s\n", wallMinutes(), qPrintable(text));
    std::fflush(stdout);
}

void EnduranceRun::lineRead(const ProgramUnderTest::Line &line)
{
    if (line.text.startsWith(QLatin1String("renderer "))) {
        m_renderer = pid_t(line.text.mid(9).toInt());
    } else if (line.text == QLatin1String("tick")) {
        m_longestGapMs = std::max(m_longestGapMs, line.atMs - m_lastTickMs);
        m_lastTickMs = line.atMs;
        m_inHang = false;
    } else if (m_started && line.text.startsWith(QLatin1String("journal "))) {
        say(line.text);
        if (m_measuring)
            m_measurements.back().noteJournal(line.text.mid(8));
    } else if (m_started && line.text.startsWith(QLatin1String("status "))) {
        say(line.text);
    } else if (m_started && line.text.startsWith(QLatin1String("finished "))) {
        say(line.text);
    }
}

void EnduranceRun::stateRead(const QJsonObject &state)
{
    if (m_ended)
        return;
    m_sinceState.start();
    m_lastState = state;
    const StudentCredit credit = StudentCredit::of(state);
    const double minutes = wallMinutes();
    if (!m_started) {
        m_started = true;
        m_first = credit;
        m_idleSince = credit.now;
    }

    if (double(m_memory.size()) <= std::floor(minutes / m_settings.memoryEveryMinutes)) {
        m_memory.push_back({minutes, double(ProcessTree::groupPssKiB(m_program.pid(), true)) / 1024});
        say(QStringLiteral("memory %1 MiB (PSS, the program and its helpers); load average %2")
                .arg(m_memory.back().mib, 0, 'f', 1)
                .arg(loadAverage()));
    }
    if (!m_inHang && m_program.elapsedMs() - m_lastTickMs > m_settings.hangLimitMs) {
        m_inHang = true;
        ++m_hangs;
        say(QStringLiteral("HANG: no keep-alive tick has ended for %1 s").arg(m_settings.hangLimitMs / 1000));
    }
    switchConditions(minutes);

    m_allFinished = true;
    const QJsonArray courses
        = state[QStringLiteral("students")].toArray()[0].toObject()[QStringLiteral("courses")].toArray();
    for (const QJsonValue &course : courses)
        m_allFinished = m_allFinished && course.toObject()[QStringLiteral("finished")].toBool();

    if (m_measuring && m_measurements.back().look(credit)) {
        m_measuring = false;
        m_idleSince = credit.now;
        const FaultMeasurement &m = m_measurements.back();
        say(QStringLiteral("%1: %2%3, lost %4 min")
                .arg(m.fault().label(),
                    m.secondsToCredit() ? QStringLiteral("credit again after %1 s").arg(*m.secondsToCredit(), 0, 'f', 1)
                                        : m.outcome(),
                    m.secondsToCredit() && !m.outcome().isEmpty() ? QStringLiteral(" (") + m.outcome() + u')'
                                                                  : QString())
                .arg(m.lostMinutes(), 0, 'f', 2));
    }

    if (m_settings.stopSignal && *m_settings.stopSignal != 0)
        end(QStringLiteral("stopped by signal %1").arg(int(*m_settings.stopSignal)));
    else if (!m_program.running())
        end(QStringLiteral("the program ended"));
    else if (m_allFinished && !courses.isEmpty())
        end(QStringLiteral("every course finished"));
    else if (minutes >= m_settings.limitMinutes)
        end(QStringLiteral("the run's time was up"));
    else if (m_next >= m_plan.faults.size() && !m_measuring && !m_raising
        && credit.now - m_idleSince >= m_settings.tailSeconds)
        end(QStringLiteral("the plan was through"));
    else if (!m_measuring && !m_raising)
        nextFault(credit, minutes);
}

void EnduranceRun::switchConditions(double minutes)
{
    for (EnduranceCondition &c : m_plan.conditions) {
        const bool due = !c.on && !c.done && minutes >= c.fromMinutes;
        const bool over = c.on && !c.done && c.toMinutes >= 0 && minutes >= c.toMinutes;
        if (!due && !over)
            continue;
        QUrlQuery query;
        query.addQueryItem(c.name, due ? c.value : c.off);
        (due ? c.on : c.done) = true;
        const QString what = due ? QStringLiteral("condition on: %1=%2").arg(c.name, c.value)
                                 : QStringLiteral("condition off: %1").arg(c.name);
        m_control.send(query, [this, what](const QString &problem, const QJsonObject &) {
            say(problem.isEmpty() ? what : what + QStringLiteral(" (") + problem + u')');
        });
    }
}

void EnduranceRun::nextFault(const StudentCredit &credit, double minutes)
{
    if (m_next >= m_plan.faults.size())
        return;
    const EnduranceFault &fault = m_plan.faults[m_next];
    if (minutes < fault.notBeforeMinutes)
        return;
    const bool waitedLong = credit.now - m_idleSince >= m_settings.steadyWaitSeconds;
    // A fault is raised while the student earns, and not as a chapter ends (the player that
    // fills it goes in any case), so that what it costs is its own. A player fault strikes the
    // next player, well into its chapter.
    QString note;
    const bool midChapter
        = fault.kind == EnduranceFault::Kind::PlayerFault || credit.chapterLeftSeconds >= m_settings.chapterLeftSeconds;
    if (credit.steadyFor() < m_settings.steadySeconds || !midChapter) {
        if (!waitedLong)
            return;
        note = QStringLiteral("raised while credit was off");
    }
    if (fault.kind == EnduranceFault::Kind::RenderKill && m_renderer <= 0) {
        if (!waitedLong)
            return;
        ++m_next;
        measured(FaultMeasurement::notRaised(fault, minutes, QStringLiteral("no player's render process known")));
        return;
    }
    ++m_next;
    raise(fault, credit, minutes, note);
}

void EnduranceRun::raise(const EnduranceFault &fault, const StudentCredit &credit, double minutes, const QString &note)
{
    using K = EnduranceFault::Kind;
    if (fault.kind == K::RenderKill) {
        if (::kill(m_renderer, SIGKILL) != 0) {
            measured(FaultMeasurement::notRaised(fault, minutes, QStringLiteral("the render process was gone")));
            return;
        }
        // The platform's time runs with real time: the kill came this long after the last look.
        StudentCredit atKill = credit;
        atKill.now += double(m_sinceState.elapsed()) / 1000.0;
        say(QStringLiteral("fault: %1 (pid %2)%3")
                .arg(fault.label())
                .arg(m_renderer)
                .arg(note.isEmpty() ? QString() : QStringLiteral(", ") + note));
        m_renderer = 0;
        m_measurements.emplace_back(fault, minutes, atKill, m_settings.recoveryLimitSeconds);
        m_measuring = true;
        return;
    }
    QUrlQuery query;
    if (fault.kind == K::Action)
        query.addQueryItem(QStringLiteral("action"), fault.name);
    else
        query.addQueryItem(fault.name, fault.value);
    m_raising = true;
    m_control.send(query, [this, fault, minutes, note](const QString &problem, const QJsonObject &state) {
        m_raising = false;
        if (m_ended)
            return;
        if (!problem.isEmpty() || state.isEmpty()) {
            measured(
                FaultMeasurement::notRaised(fault, minutes, problem.isEmpty() ? QStringLiteral("no answer") : problem));
            return;
        }
        say(QStringLiteral("fault: %1%2").arg(fault.label(), note.isEmpty() ? QString() : QStringLiteral(", ") + note));
        // The state in the control's answer is the platform's right after the switch.
        m_measurements.emplace_back(fault, minutes, StudentCredit::of(state), m_settings.recoveryLimitSeconds);
        m_measuring = true;
    });
}

void EnduranceRun::measured(FaultMeasurement measurement)
{
    say(measurement.fault().label() + QStringLiteral(": ") + measurement.outcome());
    m_measurements.push_back(std::move(measurement));
    m_idleSince = StudentCredit::of(m_lastState).now;
}

void EnduranceRun::end(const QString &why)
{
    if (m_ended)
        return;
    m_ended = true;
    m_endedBecause = why;
    m_control.stopPolling();
    say(QStringLiteral("end: ") + why);
    const StudentCredit credit = StudentCredit::of(m_lastState);
    if (m_measuring)
        m_measurements.back().cutShort(credit, QStringLiteral("no credit before the run ended (") + why + u')');
    m_measuring = false;
    // A switch asked for and not answered: the fault is not measured.
    if (m_raising && m_next > 0)
        m_measurements.push_back(FaultMeasurement::notRaised(m_plan.faults[m_next - 1], wallMinutes(), why));
    for (; m_next < m_plan.faults.size(); ++m_next)
        m_measurements.push_back(FaultMeasurement::notRaised(m_plan.faults[m_next], wallMinutes(), why));
    Q_EMIT finished();
}
