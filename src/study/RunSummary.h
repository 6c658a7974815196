#pragma once

#include "study/HandOff.h"
#include "study/Recovery.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What one automatic run (or one study queue) came to, in the words the person who comes back to
// the computer reads first: the courses finished, the minutes the platform credited, the faults the
// program mended by itself and what it had to hand over. Composed from facts gathered while the
// run went on (RunTally); the notice at the run's end shows its lines, the journal keeps its text.
class RunSummary
{
public:
    struct FinishedCourse {
        QString name;
        // Whose course it is in a queue; empty for a run of one student.
        QString student;
    };

    struct Student {
        enum class Outcome {
            Studied,
            // Logged in, but every course was finished already.
            NothingLeft,
            Skipped,
        };
        QString name;
        Outcome outcome = Outcome::NothingLeft;
    };

    struct Facts {
        // In the order they were found finished.
        QList<FinishedCourse> finished;
        qint64 creditedSeconds = 0;
        QMap<Recovery::Kind, int> recoveries;
        QMap<HandOff::Cause, int> handOffs;
        // No course was opened: every chosen course was found finished at the start.
        bool nothingToDo = false;
        // The students of a queue in the order they came; empty for a run of one student.
        QList<Student> students;
    };

    RunSummary() = default;
    explicit RunSummary(const Facts &facts);

    const Facts &facts() const { return m_facts; }
    bool isQueue() const { return !m_facts.students.isEmpty(); }

    // "本次挂机结束" or "排队挂机结束".
    QString title() const;
    // One sentence a line.
    QStringList lines() const;
    // Title and lines as one line of the journal.
    QString text() const;

    // How a recovery of this kind is told; empty for those that are part of another (the login page
    // seen before the re-login, the network coming back after it went down).
    static QString faultText(Recovery::Kind kind);
    static QString handOffText(HandOff::Cause cause);

private:
    QString coursesLine() const;
    QString studentsLine() const;
    QString faultsLine() const;
    QString handOffsLine() const;

    Facts m_facts;
};
