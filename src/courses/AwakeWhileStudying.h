#pragma once

#include <QObject>

class CourseRun;
class RunJournal;
class SleepInhibitor;
class StudyPanelWatch;
struct StudyContext;

// Keeps the computer awake for as long as anything studies unattended: the automatic run from
// the first course it opens until it ends, and the keep-alive while a course player is open in
// tab page 1 (as the panel watch found it, also while a page's box hides the panel). Nothing is
// held while neither studies, none at start-up; what is held is let go when this goes with the
// program. When the computer cannot be kept awake the study goes on, and the journal says so once.
class AwakeWhileStudying : public QObject
{
    Q_OBJECT
public:
    AwakeWhileStudying(const StudyContext &context, CourseRun &run, StudyPanelWatch &panelWatch,
        SleepInhibitor &inhibitor, RunJournal &journal, QObject *parent = nullptr);
    ~AwakeWhileStudying() override;

    // Whether anything studies at this moment, by what the run and the panel watch have last found.
    bool studying() const;

private:
    // After each of the run's and the panel's steps: holds or lets go as studying() says.
    void review();

    const StudyContext &m_context;
    SleepInhibitor &m_inhibitor;
    // The run has opened a course since "自动换课" was last pressed. The run is marked active
    // from the press on, while the person still chooses the courses; it studies only from here.
    bool m_runOpenedCourse = false;
};
