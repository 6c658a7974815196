#pragma once

#include <QJsonObject>

// Where the time went while players were open, in simulated milliseconds. Every span between two
// reports of a player lands in exactly one of the "why not counted" buckets or in counted, so
//   openMs    == countedMs + waitingMs + hiddenMs + stalledMs + fullMs + overlapMs + quietMs
//   countedMs == savedMs + unsavedMs + lostMs
// hold at any moment; a test can judge a run from these alone.
struct SimStudyLedger {
    qint64 openMs = 0;    // between a player's page being served and its last report or its leaving
    qint64 countedMs = 0; // the study clock ran
    qint64 savedMs = 0;   // counted and credited by a save (the button, or the player's own at the chapter's end)
    qint64 unsavedMs = 0; // counted, held by open players, not saved yet
    qint64 lostMs = 0;    // counted, gone with players that left or stopped reporting before saving
    qint64 waitingMs = 0; // the page loading, or the player not ready (LenInfoDiv held)
    qint64 hiddenMs = 0;  // the page was not visible
    qint64 stalledMs = 0; // the player's clock had stopped
    qint64 fullMs = 0;    // the chapter's time was already full (counted, saved or not)
    qint64 overlapMs = 0; // another player of the same student had already counted that time
    qint64 quietMs = 0;   // silence between two reports beyond what a live page can have
    int lostPlayers = 0;  // players that went with unsaved time
    int saves = 0;        // by btnSavePos
    int chapterEndSaves = 0; // by the player itself when the chapter's time was full

    SimStudyLedger &operator+=(const SimStudyLedger &other)
    {
        openMs += other.openMs;
        countedMs += other.countedMs;
        savedMs += other.savedMs;
        unsavedMs += other.unsavedMs;
        lostMs += other.lostMs;
        waitingMs += other.waitingMs;
        hiddenMs += other.hiddenMs;
        stalledMs += other.stalledMs;
        fullMs += other.fullMs;
        overlapMs += other.overlapMs;
        quietMs += other.quietMs;
        lostPlayers += other.lostPlayers;
        saves += other.saves;
        chapterEndSaves += other.chapterEndSaves;
        return *this;
    }

    QJsonObject toJson() const
    {
        return {{QStringLiteral("openMs"), openMs},
                {QStringLiteral("countedMs"), countedMs},
                {QStringLiteral("savedMs"), savedMs},
                {QStringLiteral("unsavedMs"), unsavedMs},
                {QStringLiteral("lostMs"), lostMs},
                {QStringLiteral("waitingMs"), waitingMs},
                {QStringLiteral("hiddenMs"), hiddenMs},
                {QStringLiteral("stalledMs"), stalledMs},
                {QStringLiteral("fullMs"), fullMs},
                {QStringLiteral("overlapMs"), overlapMs},
                {QStringLiteral("quietMs"), quietMs},
                {QStringLiteral("lostPlayers"), lostPlayers},
                {QStringLiteral("saves"), saves},
                {QStringLiteral("chapterEndSaves"), chapterEndSaves}};
    }
};
