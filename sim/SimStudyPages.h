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
        bool lastWithoutNext = false; // the last chapter's box offers no link at all, only btnClose
        int hangAfterMs = -1;  // real milliseconds after the script starts, an endless loop; -1: none
        int closeAfterMs = -1; // real milliseconds after the script starts, window.close(); -1: none
    };

    struct CourseListSetup {
        bool finishedAsPercent = false;
        int missingLinkRow = 0;        // course row (from 1) rendered without its "学习课程" link, or 0
        bool linkBeforeTable = false;  // one more "学习课程" link above the table
        bool headerOnly = false;       // the table without course rows
        bool withoutSurvey = false;    // no questionnaire column, and no "调查问卷" anywhere
        int hangAfterMs = -1;          // real milliseconds after the page is read, an endless loop
        bool logoutLink = true;        // the header offers 退出
    };
    struct CourseSetup {
        bool finishedAsPercent = false;
        bool plainLectureLinks = false; // lecture links without "第" and "讲"
        bool reversed = false;          // lectures listed last first
        bool logoutLink = true;         // the header offers 退出
        QString playerWindow;           // the window the lectures open the player into; empty: a new one each
    };

    static QString courseList(const SimStudent &student, const CourseListSetup &setup);
    static QString course(const SimStudent &student, int course, const CourseSetup &setup);
    static QString player(const SimStudent &student, int course, int chapter, const PlayerSetup &setup);
    static QString wareInfo();
    static QString wareContent(const SimStudent &student, int course, int chapter);
    static QString survey(const SimStudent &student, int course);

    // A script that runs an endless loop this many real milliseconds after the page has it.
    static QString hangScript(int afterMs);

private:
    // Shared by the frames and by a player that has none.
    static QString infoBody();
    static QString wareBody(const SimCourse &course, const SimChapter &chapter);
};
