#pragma once

#include "store/KeptRun.h"
#include "study/RunStep.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class CourseList;
class Tdm_Dbase;
struct StudyContext;

// Keeps the automatic run in the store while it is on, so that the next start can take it up
// again when the program did not end by the person's hand. Written at every change of what the
// run studies and of its student; cleared only where the person ends the run (or the run ends
// itself with its finishing action). A store that cannot be written keeps the run here only, and
// the status line says so once.
class RunKeeper : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    RunKeeper(const StudyContext &context, const CourseList &courses, Tdm_Dbase &dbase, QObject *parent = nullptr);

    // Tests set the time records are stamped with.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Off: the run is followed here only, and table keptrun is neither written nor cleared (a
    // study lane, whose run the program that started it keeps).
    void setKeptInStore(bool kept) { m_keptInStore = kept; }

    // Writes the run as it stands; nothing while no run is on.
    void keep();
    // The run is over by the person's hand or by its own end.
    void clear();
    // The last run kept, whether or not the store took it.
    const std::optional<KeptRun> &kept() const { return m_kept; }

    // The run as the study state and the course list show it now.
    KeptRun snapshot() const;

Q_SIGNALS:
    // The store cannot be written (RunNotKept), once, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    const StudyContext &m_context;
    const CourseList &m_courses;
    Tdm_Dbase &m_dbase;
    Clock m_clock;
    std::optional<KeptRun> m_kept;
    bool m_toldNotWritable = false;
    bool m_keptInStore = true;
};
