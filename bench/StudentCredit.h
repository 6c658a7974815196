#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

// What one look at the platform's state says of a student's credit: whether a player of theirs is
// counting study time, since when without a break, and what the platform's save rule has lost.
// Times are the platform's, in seconds (at speed 1, real seconds since it started).
struct StudentCredit {
    double now = 0;
    // The start of the unbroken counting that the student's last counted report belongs to, and
    // that report's time; negative before anything counted.
    double countingSince = -1;
    double lastCountedAt = -1;
    double beatSeconds = 1; // how often an open player reports in
    double creditedMinutes = 0; // the books, in the study clock's minutes
    double lostMinutes = 0;
    QJsonObject lostBy; // lostMinutes by cause
    QJsonArray players; // the open players, each with its id and openedAt
    double networkSecondsLeft = 0; // of the network fault on
    // Real seconds until the chapter of the player that counts is full, at the study clock's
    // speed; 0 when no player is counting.
    double chapterLeftSeconds = 0;

    static StudentCredit of(const QJsonObject &state, int student = 0)
    {
        const QJsonObject me = state[QStringLiteral("students")].toArray()[student].toObject();
        const QJsonObject books = me[QStringLiteral("books")].toObject();
        StudentCredit c;
        c.now = state[QStringLiteral("simSeconds")].toDouble();
        c.countingSince = me[QStringLiteral("countingSince")].toDouble(-1);
        c.lastCountedAt = me[QStringLiteral("lastCountedAt")].toDouble(-1);
        c.beatSeconds = state[QStringLiteral("beatMs")].toDouble(1000) / 1000;
        c.creditedMinutes = books[QStringLiteral("creditedMinutes")].toDouble();
        c.lostMinutes = books[QStringLiteral("lostMinutes")].toDouble();
        c.lostBy = books[QStringLiteral("lostMinutesBy")].toObject();
        c.players = me[QStringLiteral("players")].toArray();
        c.networkSecondsLeft = state[QStringLiteral("network")].toObject()[QStringLiteral("msLeft")].toDouble() / 1000;
        const double studySpeed = std::max(1.0, state[QStringLiteral("studySpeed")].toDouble(1));
        for (const QJsonValue &value : std::as_const(c.players)) {
            const QJsonObject player = value.toObject();
            if (player[QStringLiteral("full")].toBool() || player[QStringLiteral("stalled")].toBool())
                continue;
            // Its clock text: studied/required, each h:mm:ss.
            const QString text = player[QStringLiteral("text")].toString();
            const double left
                = clockSeconds(text.section(QLatin1Char('/'), 1)) - clockSeconds(text.section(QLatin1Char('/'), 0, 0));
            c.chapterLeftSeconds = std::max(c.chapterLeftSeconds, left / studySpeed);
        }
        return c;
    }

    // "1:02:03" in seconds; 0 for another text.
    static double clockSeconds(const QString &clock)
    {
        const QStringList parts = clock.split(QLatin1Char(':'));
        if (parts.size() != 3)
            return 0;
        return parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
    }

    // A report has counted within the last beat and a half and a second: a look a second apart
    // always finds one of a player that counts.
    bool counting() const { return lastCountedAt >= 0 && now - lastCountedAt <= 1.5 * beatSeconds + 1; }
    // How long the student has been counting without a break; 0 when not counting now.
    double steadyFor() const { return counting() ? now - countingSince : 0; }
};
