#pragma once

#include "study/RunStep.h"

#include <QObject>

#include <functional>

class PageDocument;
class QTimer;
struct StudyContext;

// Keeps an open course player studying: the periodic save (GXTimer) and the chapter advance,
// progress watch and stall recovery (fzjTimer, stopped for the whole of its own tick).
class KeepAlive : public QObject
{
    Q_OBJECT
public:
    explicit KeepAlive(const StudyContext &context, QObject *parent = nullptr);

    // Asked when the player's clock has come to its end and stands there: true when another part
    // (the course run, which can tell from the course table whether the course is done) has taken
    // it over, and the stall recovery is then not made on this tick.
    using FullClock = std::function<bool()>;
    void setFullClock(FullClock fullClock) { m_fullClock = std::move(fullClock); }

    QTimer *saveTimer() const { return m_GXTimer; }
    QTimer *keepAliveTimer() const { return m_fzjTimer; }

    // The periodic save, on the tick sequencer: now, or after the tick under way.
    void GXTimerTimer();
    // Holds the periodic save off while another part sets a course up, or lets it run again.
    void holdSaving(bool held);
    // Chapter advance, progress watch and stall recovery, on the tick sequencer like the save.
    void fzjTimerTimer();
    // A new player has come: the next look comes after chapterStepWait instead of a whole
    // interval, as after every chapter advance, so that a course opened again at a chapter it has
    // finished already moves on to the one it has not within seconds.
    void lookSoon();

Q_SIGNALS:
    void saveTickDone();
    void keepAliveTickDone();
    // The player's progress text as the progress watch read it, whenever it shows the clock.
    void progressRead(const QString &text);
    // The next-chapter link has been clicked.
    void chapterAdvanced();
    // The study clock has stopped and the player, saved, is about to be reloaded: what it had not
    // saved goes with the reload.
    void clockStopped();
    // What the status line is told as the keep-alive goes, for the journal.
    void stepTold(RunStep::Kind step, const QString &text);

private:
    void saveTick();
    void keepAliveTick();
    // A course player is in tab page 1 (StudyState::playerPresent), the course run has not taken
    // it over, and it can be reached now.
    bool playerToKeep() const;
    // The chapter advance; false when no next chapter was offered or a part of it failed.
    bool advanceChapter();
    // The progress watch with its stall recovery.
    void watchProgress();
    void click(const PageDocument &document, const QString &id) const;
    // Ends the step (a PageError, which the step swallows) when the course run has taken tab page
    // 1 over during a wait.
    void leaveIfHeld() const;
    // Writes text into the status line and tells it as step.
    void tell(RunStep::Kind step, const QString &text);
    // Clicks an element of tab page 1's document as it is at this moment.
    void clickInPlayer(const QString &id) const;

    const StudyContext &m_context;
    QTimer *m_GXTimer;
    QTimer *m_fzjTimer;
    bool m_saving = false;
    bool m_ticking = false;
    bool m_soonAfterTick = false;
    FullClock m_fullClock;
};
