#pragma once

#include "courses/LaneMessage.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// The study lanes of a queue as the window shows them: one row a lane, in the lanes' order, with
// the student it studies, the course among the student's courses, the course's progress and what
// the lane is doing, as the lane's messages tell them and the program that started the lanes
// knows (a lane restarted after its program died, a lane waiting for a student). A lane is on the
// board from its first news until clear().
class LaneBoard : public QObject
{
    Q_OBJECT
public:
    // What a lane is doing; the first five are a lane's own word (LaneMessage::Activity).
    enum class State { LoggingIn, Studying, Recovering, HandedOff, Ended, Restarting, Free };

    struct Row {
        // From 1.
        int lane = 0;
        QString student;
        // The course among the student's courses to study, from 1, and their count; 0 while the
        // lane has not told them.
        int course = 0;
        int courses = 0;
        // The course's progress as the lane last read it ("45%", "已完成"); may be empty.
        QString progress;
        State state = State::Free;
        // How the student's study ended, for a lane in State::Ended.
        LaneMessage::Result result = LaneMessage::Result::Done;

        bool operator==(const Row &) const = default;

        // "第 2/3 门", empty while the course is not known.
        QString courseText() const;
        // "进度 45%", empty while the progress is not known.
        QString progressText() const;
        QString stateText() const;
    };

    explicit LaneBoard(QObject *parent = nullptr);

    // The lane's program is up for student (it logs them in next).
    void laneStarted(int lane, const QString &student);
    // What the lane's program told; commands to a lane are not news of it and change nothing.
    void apply(int lane, const LaneMessage &message);
    // The lane's program died before the student's study was over and starts again for student.
    void laneRestarting(int lane, const QString &student);
    // The lane waits for a student; one that has told its ending keeps what it came to.
    void laneFree(int lane);
    // The queue is over: no lanes any more.
    void clear();

    QList<Row> rows() const { return m_rows.values(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // For the tray: a line a lane, "1  张三  第 2/3 门  进度 45%  学习中"; empty without lanes.
    QString hintText() const;

    static QString stateText(State state, LaneMessage::Result result = LaneMessage::Result::Done);

Q_SIGNALS:
    // The rows are no longer what they were.
    void changed();

private:
    void put(const Row &row);

    QMap<int, Row> m_rows;
};
