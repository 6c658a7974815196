#pragma once

// The places where the automation waits between its steps, each named after what it waits for.
// A wait passes its point along with its length: a test acts during the wait it names, however
// many other waits come before it.
enum class WaitPoint {
    // The course run.
    CourseLinkClicked, // the course's own link clicked at the run's start, before its lecture link
    CourseReopening, // the course's own link clicked again to reopen it, before its lecture link
    TickCourseList, // the course list loading again in tab page 0 at a tick
    NextCourseOpening, // the next course's link clicked, before its lecture link
    CourseTableMoved, // the course table moved from the learning space into tab page 0
    ReopeningSave, // the player of a course whose progress stalled saved, before the course is reopened

    // Logging out.
    LogoutOwnPage, // the login address loading the student's own page, to find its logout link on
    LogoutClicked, // the logout link clicked
    LoggedOutCheck, // the login address loading, to tell whether it shows the login form
    LoginFormWithoutCookies, // the login address loading again once the cookies are cleared

    // Finding the course list after a login.
    FinderListLook, // an address of the course list loading in tab page 0, at each of its looks
    FinderSecondLook, // the second look for a learning space that may still be opening by itself
    FinderOwnPage, // the student's own page loading again in tab page 0
    FinderCandidateClicked, // a link that may lead to the learning space clicked
    FinderKeptAddress, // the course list's kept address loading, once no link led to it

    // Logging in.
    LoginStopped, // tab page 0's load stopped, before the login page is opened
    LoginFormSent, // the login form sent, before the platform's answer is read
    RefusalSecondLook, // a refusal seen after the login, looked at again before it is told
    ReloginRetryPause, // the pause before a refused login is tried again
    CourseListAfterLogin, // the course list loading in tab page 0 after a login of the run

    // Studying and finishing.
    ChapterCloseClicked, // the player's close button clicked, before the next chapter's link
    NextChapterClicked, // the next chapter's link clicked
    StallSave, // a player whose clock has stopped saved, before its reload
    StallReload, // that player reloading, before it is saved again
    FinishStep, // the finishing action's message shown, before the action itself
};

// The point's name, for failure messages.
const char *waitPointName(WaitPoint point);
