#pragma once

#include <QObject>

class QTimer;
struct StudyContext;

// Finds at each tick whether tab page 1 holds a course player (StudyState::playerPresent, what the
// other parts go by) and shows the study panel while it does, hides it otherwise; a page's box
// that holds the engine hides the panel too. The player's page tells when its course name comes,
// changes or goes (PageAccess::FollowedElementText): the tick acts on that and reads no page
// while nothing has changed. Owns TSTimer.
class StudyPanelWatch : public QObject
{
    Q_OBJECT
public:
    explicit StudyPanelWatch(const StudyContext &context, QObject *parent = nullptr);

    QTimer *timer() const { return m_TSTimer; }

    void TSTimerTimer();

Q_SIGNALS:
    // The tick has looked: StudyState::playerPresent holds what it found.
    void tickDone();

private:
    const StudyContext &m_context;
    QTimer *m_TSTimer;
    bool m_busy = false;
};
