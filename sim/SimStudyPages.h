#pragma once

#include <QString>

struct SimChapter;
struct SimCourse;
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
        bool confirmAtChapterEnd = false;
        bool leaveQuestion = false;
        bool saveInClick = false;     // btnSavePos saves synchronously, inside its click
        bool withoutFrame = false;    // study time and courseware inline, no frames
        bool nextBoxUnstyled = false; // divNextWareLink shown with an empty inline display
        QString missingElement;       // btnSavePos, btnClose or hyNextWareLink rendered without its id
    };

    // missingLinkRow: course row (from 1) rendered without its "学习课程" link, or 0.
    static QString courseList(const SimStudent &student, bool finishedAsPercent, int missingLinkRow);
    static QString course(const SimStudent &student, int course, bool finishedAsPercent);
    static QString player(const SimStudent &student, int course, int chapter, const PlayerSetup &setup);
    static QString wareInfo();
    static QString wareContent(const SimStudent &student, int course, int chapter);
    static QString survey(const SimStudent &student, int course);

private:
    // Shared by the frames and by a player that has none.
    static QString infoBody();
    static QString wareBody(const SimCourse &course, const SimChapter &chapter);
};
