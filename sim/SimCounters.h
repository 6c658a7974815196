#pragma once

#include <QJsonObject>

// How often each thing happened since the platform started; the state view reports them so that
// tests can tell a fault that was raised from one that never came.
struct SimCounters {
    int homePages = 0; // the portal's home page served
    int logins = 0;
    int failedLogins = 0;
    int captchaRefusals = 0; // logins refused for a missing or wrong captcha code
    int busyRefusals = 0;    // logins turned down with the busy page (--login-busy)
    int playersOpened = 0;
    int saves = 0;           // by btnSavePos
    int chapterEndSaves = 0; // by the player itself when a chapter's time was full
    int alertsRaised = 0;      // after a save's answer
    int clickAlertsRaised = 0; // inside the click on btnSavePos
    int confirmsRaised = 0;    // on closing the end-of-chapter box
    int chapterEndConfirms = 0; // on a chapter's end, asking to go on
    int leaveQuestions = 0; // asked by the page; the browser may still decline to show it
    int stalls = 0;
    int expiries = 0;
    int slowResponses = 0;
    int chaptersCompleted = 0;
    int progressLost = 0;   // players that closed with study time not saved
    qint64 lostMs = 0;      // the study time lost that way
    int playersDropped = 0; // players taken for gone because they stopped reporting
    int playerHangs = 0;     // players served with an endless loop to come
    int courseListHangs = 0; // course-selection pages served so
    int playersClosed = 0;   // players the platform ended on its side (--player-close)
    int uncreditedSaves = 0; // saves that credited nothing (--uncredited-*)
    int heartbeats = 0;      // reports of open players, answered or refused
    int refusedSaves = 0;    // saves of players the platform no longer knows
    int logouts = 0;         // sessions ended by the student's logout
    // Logins made while another student's session was still valid: two students logged in at
    // once from what the platform can tell.
    int overlappingLogins = 0;
    int lookAlikePosts = 0; // forms posted to the look-alike host of --login-redirect-host
    // Sessions of two students meeting in one request, for all students together; each student's
    // own share is in their sessionCrossings (see SimSessionCrossings).
    int mixedSessionRequests = 0; // cookies holding sessions of two students at once
    int foreignPlayerCalls = 0;   // a player's calls under another student's valid session
    int foreignSessionLogins = 0; // a login posted with another student's valid session

    QJsonObject toJson() const
    {
        return {{QStringLiteral("homePages"), homePages},
                {QStringLiteral("logins"), logins},
                {QStringLiteral("failedLogins"), failedLogins},
                {QStringLiteral("captchaRefusals"), captchaRefusals},
                {QStringLiteral("busyRefusals"), busyRefusals},
                {QStringLiteral("playersOpened"), playersOpened},
                {QStringLiteral("saves"), saves},
                {QStringLiteral("chapterEndSaves"), chapterEndSaves},
                {QStringLiteral("alertsRaised"), alertsRaised},
                {QStringLiteral("clickAlertsRaised"), clickAlertsRaised},
                {QStringLiteral("confirmsRaised"), confirmsRaised},
                {QStringLiteral("chapterEndConfirms"), chapterEndConfirms},
                {QStringLiteral("leaveQuestions"), leaveQuestions},
                {QStringLiteral("stalls"), stalls},
                {QStringLiteral("expiries"), expiries},
                {QStringLiteral("slowResponses"), slowResponses},
                {QStringLiteral("chaptersCompleted"), chaptersCompleted},
                {QStringLiteral("progressLost"), progressLost},
                {QStringLiteral("lostSeconds"), double(lostMs) / 1000.0},
                {QStringLiteral("playersDropped"), playersDropped},
                {QStringLiteral("playerHangs"), playerHangs},
                {QStringLiteral("courseListHangs"), courseListHangs},
                {QStringLiteral("playersClosed"), playersClosed},
                {QStringLiteral("uncreditedSaves"), uncreditedSaves},
                {QStringLiteral("heartbeats"), heartbeats},
                {QStringLiteral("refusedSaves"), refusedSaves},
                {QStringLiteral("logouts"), logouts},
                {QStringLiteral("overlappingLogins"), overlappingLogins},
                {QStringLiteral("lookAlikePosts"), lookAlikePosts},
                {QStringLiteral("mixedSessionRequests"), mixedSessionRequests},
                {QStringLiteral("foreignPlayerCalls"), foreignPlayerCalls},
                {QStringLiteral("foreignSessionLogins"), foreignSessionLogins}};
    }
};
