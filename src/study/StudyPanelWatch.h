#pragma once

#include <QObject>

class QTimer;
struct StudyContext;

// Shows the study panel while tab page 1 holds a course player, hides it otherwise. Owns TSTimer.
class StudyPanelWatch : public QObject
{
    Q_OBJECT
public:
    explicit StudyPanelWatch(const StudyContext &context, QObject *parent = nullptr);

    QTimer *timer() const { return m_TSTimer; }

    void TSTimerTimer();

Q_SIGNALS:
    void tickDone();

private:
    const StudyContext &m_context;
    QTimer *m_TSTimer;
    bool m_busy = false;
};
