/*
 * Turns a wait point into fixed text through a single switch that spells each enumerator exactly
 * as the enum does, so a renamed enumerator needs its string changed by hand as well.
 */
#include "browser/WaitPoint.h"

// The result points to a string literal, which lives as long as the program: a caller may keep the
// pointer and must not free it.
const char *waitPointName(WaitPoint point)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can name a
    // point added to the enum but not here.
    switch (point) {
    case WaitPoint::CourseLinkClicked:
        return "CourseLinkClicked";
    case WaitPoint::CourseReopening:
        return "CourseReopening";
    case WaitPoint::TickCourseList:
        return "TickCourseList";
    case WaitPoint::NextCourseOpening:
        return "NextCourseOpening";
    case WaitPoint::CourseTableMoved:
        return "CourseTableMoved";
    case WaitPoint::ReopeningSave:
        return "ReopeningSave";
    case WaitPoint::LogoutOwnPage:
        return "LogoutOwnPage";
    case WaitPoint::LogoutClicked:
        return "LogoutClicked";
    case WaitPoint::LoggedOutCheck:
        return "LoggedOutCheck";
    case WaitPoint::LoginFormWithoutCookies:
        return "LoginFormWithoutCookies";
    case WaitPoint::FinderListLook:
        return "FinderListLook";
    case WaitPoint::FinderSecondLook:
        return "FinderSecondLook";
    case WaitPoint::FinderOwnPage:
        return "FinderOwnPage";
    case WaitPoint::FinderCandidateClicked:
        return "FinderCandidateClicked";
    case WaitPoint::FinderKeptAddress:
        return "FinderKeptAddress";
    case WaitPoint::LoginStopped:
        return "LoginStopped";
    case WaitPoint::LoginFormSent:
        return "LoginFormSent";
    case WaitPoint::RefusalSecondLook:
        return "RefusalSecondLook";
    case WaitPoint::ReloginRetryPause:
        return "ReloginRetryPause";
    case WaitPoint::CourseListAfterLogin:
        return "CourseListAfterLogin";
    case WaitPoint::ChapterCloseClicked:
        return "ChapterCloseClicked";
    case WaitPoint::NextChapterClicked:
        return "NextChapterClicked";
    case WaitPoint::StallSave:
        return "StallSave";
    case WaitPoint::StallReload:
        return "StallReload";
    case WaitPoint::FinishStep:
        return "FinishStep";
    }
    // Reached only by a value that matches no case, such as static_cast<WaitPoint>(99); without
    // this return, such a call would run off the function's end, which is undefined behaviour.
    return "unknown wait point";
}
