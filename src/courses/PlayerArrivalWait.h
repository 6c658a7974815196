#pragma once

#include "browser/PageDocument.h"

#include <QObject>

class QTimer;
struct StudyContext;

// The wait for a course's new player in tab page 1. Before a course's own link is clicked tab page
// 1 is held from the keep-alive (take), so that no save or reload of the player before puts that
// one back over the new one, whether the platform opens the player as a new window or loads it
// into the window its players had. After the lecture link the hold lasts until a player other than
// the one before is there (checked at the panel's ticks) or the limit has passed; without a lecture
// clicked there is nothing to wait for.
class PlayerArrivalWait : public QObject
{
    Q_OBJECT
public:
    explicit PlayerArrivalWait(const StudyContext &context, QObject *parent = nullptr);

    // Holds tab page 1; whatever was awaited before is no longer.
    void take();
    // What tab page 1 shows now; none without it.
    PageDocument playerDocument() const;
    // After the lecture's click (or none): the player of the course in this row is awaited,
    // other than before.
    void await(bool lectureClicked, const PageDocument &before, int row);
    void release();
    bool awaiting() const;
    // The study panel's tick: a new player there ends the wait.
    void panelTicked();

Q_SIGNALS:
    void arrived();
    // The limit passed with no new player for the course in this row.
    void notArrived(int row);

private:
    const StudyContext &m_context;
    QTimer *m_limit;
    int m_awaitedRow = -1;
    PageDocument m_before;
};
