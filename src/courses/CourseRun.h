#pragma once

#include <QObject>

class QTimer;
struct StudyContext;

// The automatic run through the chosen courses. Owns fkTimer, which runs only while a run is
// active and is stopped for the whole of its own tick.
class CourseRun : public QObject
{
    Q_OBJECT
public:
    explicit CourseRun(const StudyContext &context, QObject *parent = nullptr);

    QTimer *timer() const { return m_fkTimer; }

    void fkTimerTimer();

Q_SIGNALS:
    void tickDone();

private:
    const StudyContext &m_context;
    QTimer *m_fkTimer;
};
