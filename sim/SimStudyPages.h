#pragma once

#include <QString>

struct SimStudent;

// The pages of studying: the course table, a course's lecture list, the course player with its
// two frames, and the questionnaire stub.
class SimStudyPages
{
public:
    struct PlayerSetup {
        QString playerId;
        int beatMs = 1000;
        bool confirmOnClose = false;
        bool leaveQuestion = false;
    };

    // missingLinkRow: course row (from 1) rendered without its "学习课程" link, or 0.
    static QString courseList(const SimStudent &student, bool finishedAsPercent, int missingLinkRow);
    static QString course(const SimStudent &student, int course, bool finishedAsPercent);
    static QString player(const SimStudent &student, int course, int chapter, const PlayerSetup &setup);
    static QString wareInfo();
    static QString wareContent(const SimStudent &student, int course, int chapter);
    static QString survey(const SimStudent &student, int course);
};
