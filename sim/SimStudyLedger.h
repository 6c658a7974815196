#pragma once

#include <QJsonObject>

// Where the time went while players were open, in milliseconds of the study clock (the platform's
// time at study speed 1; see SimClock), every bucket in the one measure. Every span between two
// reports of a player lands in exactly one of the "why not counted" buckets or in counted, every
// counted millisecond is saved, unsaved or lost, and every lost one has one cause, so
//   openMs    == countedMs + waitingMs + hiddenMs + stalledMs + fullMs + overlapMs + quietMs
//   countedMs == savedMs + unsavedMs + lostMs
//   lostMs    == lostPageLeftMs + lostPlatformClosedMs + lostStoppedReportingMs + lostSessionEndedMs
//                + lostSaveRefusedMs + lostPastChapterMs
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
    // The lost time by what the platform saw take it, so that a run that falls short of its credit
    // can tell which fault cost what.
    qint64 lostPageLeftMs = 0;         // the player's page went away (closed or reloaded) before saving
    qint64 lostPlatformClosedMs = 0;   // the platform ended the player on its side (--player-close)
    qint64 lostStoppedReportingMs = 0; // the player went silent (a hung page, a dead render process)
    qint64 lostSessionEndedMs = 0;     // the player's session had ended, so it could not save any more
    qint64 lostSaveRefusedMs = 0;      // a save the platform took without crediting it (--uncredited-*)
    qint64 lostPastChapterMs = 0;      // a save of more than the chapter still had room for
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
        lostPageLeftMs += other.lostPageLeftMs;
        lostPlatformClosedMs += other.lostPlatformClosedMs;
        lostStoppedReportingMs += other.lostStoppedReportingMs;
        lostSessionEndedMs += other.lostSessionEndedMs;
        lostSaveRefusedMs += other.lostSaveRefusedMs;
        lostPastChapterMs += other.lostPastChapterMs;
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
                {QStringLiteral("lostPageLeftMs"), lostPageLeftMs},
                {QStringLiteral("lostPlatformClosedMs"), lostPlatformClosedMs},
                {QStringLiteral("lostStoppedReportingMs"), lostStoppedReportingMs},
                {QStringLiteral("lostSessionEndedMs"), lostSessionEndedMs},
                {QStringLiteral("lostSaveRefusedMs"), lostSaveRefusedMs},
                {QStringLiteral("lostPastChapterMs"), lostPastChapterMs},
                {QStringLiteral("lostPlayers"), lostPlayers},
                {QStringLiteral("saves"), saves},
                {QStringLiteral("chapterEndSaves"), chapterEndSaves}};
    }

    // The same books in minutes of the study clock, as a person reads them: how long the study clock ran
    // (played, saved or not), what of it was credited, what open players still hold, and what
    // was lost, by cause. played == credited + unsaved + lost.
    QJsonObject booksJson() const
    {
        auto minutes = [](qint64 ms) { return double(ms) / 60000.0; };
        return {{QStringLiteral("playedMinutes"), minutes(countedMs)},
                {QStringLiteral("creditedMinutes"), minutes(savedMs)},
                {QStringLiteral("unsavedMinutes"), minutes(unsavedMs)},
                {QStringLiteral("lostMinutes"), minutes(lostMs)},
                {QStringLiteral("lostMinutesBy"),
                 QJsonObject{{QStringLiteral("pageLeft"), minutes(lostPageLeftMs)},
                             {QStringLiteral("platformClosed"), minutes(lostPlatformClosedMs)},
                             {QStringLiteral("stoppedReporting"), minutes(lostStoppedReportingMs)},
                             {QStringLiteral("sessionEnded"), minutes(lostSessionEndedMs)},
                             {QStringLiteral("saveRefused"), minutes(lostSaveRefusedMs)},
                             {QStringLiteral("pastChapter"), minutes(lostPastChapterMs)}}}};
    }
};
