#pragma once

#include "courses/LaneMessage.h"
#include "store/KeptQueue.h"
#include "study/RunStep.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class FinishingActions;
class HandOff;
class LaneLauncher;
class QTimer;
class SleepInhibitor;
class Tdm_Dbase;
struct StudyContext;

// "排队挂机" with several students at once: each studies in a lane of their own, a program that
// the launcher starts for them, and a lane that is done takes the next waiting student at once.
// Nothing here waits: every step comes from what the launcher tells of its lanes, so that a lane
// that is slow holds up no other.
//
// A lane that ends without its student's end (a crash, a kill) is started again with the same
// student after a short pause; the lane's course list tells what is left. A student whose lane
// has ended so three times is handed off and skipped, as the one-at-a-time queue skips a student
// it cannot log in.
//
// The queue is kept in the store after every change of a student's state, with its lane count,
// so that after a crash, a kill or a power cut every student who was studying gets a lane again
// (resumeKept). The computer is kept awake from the first lane's start until the last lane's end;
// after it comes the finishing action chosen for the queue, once.
class LaneQueue : public QObject
{
    Q_OBJECT
public:
    // Lanes at once, at most.
    static constexpr int kMostLanes = 8;
    // Ends without the student's end in a row after which the student is skipped.
    static constexpr int kUncleanEndsAllowed = 3;
    // Why such a student was skipped.
    static const QString kLaneKeepsDying;

    // The inhibitor (none: nothing keeps the computer awake) must outlive this: what is held is
    // let go when this goes.
    LaneQueue(const StudyContext &context, Tdm_Dbase &dbase, LaneLauncher &launcher, HandOff &handOff,
        FinishingActions &finishing, SleepInhibitor *inhibitor, QObject *parent = nullptr);
    ~LaneQueue() override;

    // Starts the queue over these students, in this order, with laneCount lanes (1 to kMostLanes)
    // or fewer when there are fewer students. False, with nothing started, for an empty list or
    // while a queue is on or its lanes still end.
    bool start(const QStringList &students, FinishAction finishAction, int minutesPerCourse, int laneCount);
    // Takes up the queue kept from the last program when it was kept with more than one lane:
    // every student who was studying gets a lane again first, then the waiting ones. False when
    // no such queue was kept, none of its students is left, or a queue is on already.
    bool resumeKept();
    // The person's "停止挂机": every lane is told to stop, the queue is kept no more and no
    // finishing action comes. stopped() follows once every lane has ended.
    void stopAll();
    // Brings the lane's window to the front.
    void show(int lane);

    // Whether a queue is on, or its lanes are still ending after stopAll().
    bool active() const;
    // Lanes of the queue on (numbered from 1), 0 when none is.
    int laneCount() const { return active() ? int(m_lanes.size()) : 0; }
    // The student whose lane it is, empty for a free lane.
    QString laneStudent(int lane) const;
    const std::optional<KeptQueue> &queue() const { return m_queue; }

Q_SIGNALS:
    // The lane studies this student: a start, the next student, or a start again.
    void laneStarted(int lane, const QString &student);
    // What the lane has told.
    void laneMessage(int lane, const LaneMessage &message);
    // The lane ended without its student's end; it is started again with them after a pause.
    void laneRestarting(int lane, const QString &student);
    // The lane has ended and no student is left for it.
    void laneFree(int lane);
    // The student is skipped: by their lane, or here after their lane kept ending; why says what
    // went wrong.
    void studentSkipped(const QString &name, const QString &why);
    // The last lane has ended; the finishing action comes next. summary tells how many students
    // were studied and how many skipped.
    void finished(const QString &summary);
    // Every lane has ended after stopAll().
    void stopped();
    // What the status line is told as the queue goes, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    enum class Phase { Free, Running, Restarting, Stopping };
    struct Lane {
        Phase phase = Phase::Free;
        // The student's index in the queue; -1 for none.
        int student = -1;
        // The lane's "ended" of its present run, if it has told one.
        std::optional<LaneMessage> ending;
        std::unique_ptr<QTimer> restart;
        // Runs from the lane's ending until its process has ended; a lane that has told its end
        // but does not end by then is stopped, so that its place and the queue's end are not held.
        std::unique_ptr<QTimer> endingGrace;
        bool endingOverdue = false;
    };

    // Makes the lanes and gives each a student, in the queue's order.
    void begin(int laneCount);
    void laneTold(int lane, const LaneMessage &message);
    void laneEnded(int lane, bool cleanly);
    // Gives the free lane the next student, or when none is left and no lane studies, finishes.
    void goOn(int lane);
    void launch(int lane);
    void studentEnded(int lane, KeptQueue::StudentState state);
    // The next student for a lane: one kept as studying who has no lane, else the first waiting.
    int nextStudent() const;
    bool anyLaneBusy() const;
    Lane *laneAt(int lane);
    void setState(int index, KeptQueue::StudentState state);
    void keep();
    void tell(RunStep::Kind step, const QString &text);
    void finish();

    const StudyContext &m_context;
    Tdm_Dbase &m_dbase;
    LaneLauncher &m_launcher;
    HandOff &m_handOff;
    FinishingActions &m_finishing;
    SleepInhibitor *m_inhibitor;
    std::optional<KeptQueue> m_queue;
    std::vector<Lane> m_lanes;
    // Unclean ends of each student's lane, by the student's index.
    QHash<int, int> m_uncleanEnds;
    bool m_toldNotKept = false;
    // Counts the starts: a finish queued for one queue does nothing for a queue started after it.
    int m_generation = 0;
};
