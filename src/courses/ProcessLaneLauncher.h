#pragma once

#include "courses/LaneLauncher.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>

class QProcess;
class QTimer;

// The study lanes as processes: the program given (by default this program itself) with
// "--lane <n> --lane-student <name> --lane-minutes <minutes>" and the extra arguments given.
// A lane's standard output is read line by line (a line that comes in parts is put together
// first); its standard error goes to this program's own. On Linux a lane is ended when this
// program ends, however that comes about; elsewhere the end of its standard input tells it so.
//
// Ending: asked to stop, a lane is sent "stop"; one that has not ended within the grace time is
// killed. Destroyed, this closes every lane's standard input (the lane stops as on "stop"), waits
// for them up to the grace time in all, and kills what is left: the program is ending then.
class ProcessLaneLauncher : public LaneLauncher
{
    Q_OBJECT
public:
    // An empty program stands for this program's own executable.
    explicit ProcessLaneLauncher(std::chrono::milliseconds stopGrace, const QString &program = QString(),
        const QStringList &extraArguments = QStringList(), QObject *parent = nullptr);
    ~ProcessLaneLauncher() override;

    void start(int lane, const QString &student, int minutesPerCourse) override;
    void send(int lane, const LaneMessage &command) override;
    void stop(int lane) override;

    // Whether the lane's process is there (started and not yet ended).
    bool isRunning(int lane) const;
    // The lane's process id; 0 when it is not running.
    qint64 processId(int lane) const;
    // The arguments a lane is started with, before the extra ones.
    static QStringList laneArguments(int lane, const QString &student, int minutesPerCourse);

private:
    struct Lane;
    void readOutput(int lane, bool toTheEnd);
    void finish(int lane, bool exitedWell);

    std::chrono::milliseconds m_stopGrace;
    QString m_program;
    QStringList m_extraArguments;
    std::map<int, std::unique_ptr<Lane>> m_lanes;
};
