#pragma once

#include "EndurancePlan.h"
#include "FaultMeasurement.h"
#include "ProgramUnderTest.h"
#include "StudentCredit.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>

#include <csignal>
#include <sys/types.h>
#include <vector>

class PlatformControl;

// The endurance run from the moment the program's automatic run has begun: the platform's state
// is looked at once a second, the faults of the plan are raised one after another, each once the
// one before has been measured and credit has gone on for a while, and each is measured until
// credit goes on again. Around them the plan's conditions are switched at their minutes. Along the
// way it watches for a hang (no keep-alive tick ended for a while) and looks at the program's memory.
// It ends when the plan is through, when the program ends, when every course is finished, when
// the run's time is up or when it is asked to stop (SIGTERM, SIGINT), and then tells finished().
class EnduranceRun : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        double recoveryLimitSeconds = 300; // from the moment a fault struck
        double steadySeconds = 10; // of unbroken credit before the next fault
        double chapterLeftSeconds = 15; // and at least this long to go before its chapter is full
        double steadyWaitSeconds = 180; // without it, the next fault is raised anyway
        double limitMinutes = 60; // the run's wall time
        double tailSeconds = 30; // after the last fault has been measured
        int hangLimitMs = 60000;
        double memoryEveryMinutes = 5;
        // Set to a signal's number by its handler: the run ends at the next look and its figures
        // so far are told.
        const volatile std::sig_atomic_t *stopSignal = nullptr;
    };
    struct MemoryLook {
        double minutes;
        double mib;
    };

    EnduranceRun(PlatformControl &control, ProgramUnderTest &program, EndurancePlan plan, const Settings &settings,
        QObject *parent = nullptr);

    void start();

    double wallMinutes() const { return double(m_wall.elapsed()) / 60000.0; }
    const std::vector<FaultMeasurement> &measurements() const { return m_measurements; }
    const std::vector<MemoryLook> &memoryLooks() const { return m_memory; }
    const StudentCredit &firstCredit() const { return m_first; }
    const QJsonObject &lastState() const { return m_lastState; }
    int hangs() const { return m_hangs; }
    qint64 longestTickGapMs() const { return m_longestGapMs; }
    bool allFinished() const { return m_allFinished; }
    const QString &endedBecause() const { return m_endedBecause; }

Q_SIGNALS:
    void finished();

private:
    void stateRead(const QJsonObject &state);
    void lineRead(const ProgramUnderTest::Line &line);
    void switchConditions(double minutes);
    void nextFault(const StudentCredit &credit, double minutes);
    void raise(const EnduranceFault &fault, const StudentCredit &credit, double minutes, const QString &note);
    void measured(FaultMeasurement measurement);
    void end(const QString &why);
    void say(const QString &text) const;

    PlatformControl &m_control;
    ProgramUnderTest &m_program;
    EndurancePlan m_plan;
    Settings m_settings;
    QElapsedTimer m_wall;
    QElapsedTimer m_sinceState; // since the last look at the state
    QJsonObject m_lastState;
    StudentCredit m_first;
    bool m_started = false;
    bool m_ended = false;
    QString m_endedBecause;

    size_t m_next = 0; // the next fault of the plan
    bool m_raising = false; // its switch asked for, not answered yet
    bool m_measuring = false; // m_measurements.back() is under way
    double m_idleSince = 0; // the platform's time the last fault was done
    std::vector<FaultMeasurement> m_measurements;

    pid_t m_renderer = 0; // the player's render process, as the program last told it
    qint64 m_lastTickMs = 0;
    qint64 m_longestGapMs = 0;
    int m_hangs = 0;
    bool m_inHang = false;
    std::vector<MemoryLook> m_memory;
    bool m_allFinished = false;
};
