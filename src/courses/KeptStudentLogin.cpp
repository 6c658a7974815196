/*
 * Logs a kept student in through the function handed in, has the finder bring their course list to
 * tab page 0 and the reader read its table, ending at the first step that fails or is called off.
 */
#include "courses/KeptStudentLogin.h"

#include "base/UserTexts.h"
#include "courses/CourseReader.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

KeptStudentLogin::KeptStudentLogin(const StudyContext &context, CourseReader &reader)
    : m_context(context)
    , m_reader(reader)
    , m_finder(context)
{
}

KeptStudentLogin::Outcome KeptStudentLogin::logIn(
    const QString &student, const QString &courseListUrl, QString &failure, const GoingOn &goingOn)
{
    if (!m_logIn) {
        failure = UserTexts::loginFailed;
        return Outcome::LoginFailed;
    }
    if (!m_logIn(student, QString(), failure))
        return Outcome::LoginFailed;
    // The person may have taken over during the login's waits: their run's course list stays theirs.
    const auto calledOff = [&] { return goingOn && !goingOn(); };
    if (calledOff())
        return Outcome::CalledOff;
    const bool found = m_finder.bringToTabPage0(courseListUrl, goingOn);
    // Asked before found is looked at, so that a run called off during the search reports
    // CalledOff whatever the finder returned.
    if (calledOff())
        return Outcome::CalledOff;
    if (!found)
        return Outcome::CourseListUnreadable;
    // The address the tab page really shows, which may differ from courseListUrl; it stays set
    // even when the reading fails.
    m_context.state.courseListUrl = m_context.window.pageLocation(0);
    return m_reader.readCourseList() ? Outcome::CourseListRead : Outcome::CourseListUnreadable;
}
