/*
 * Logs a kept student in through the function handed in and then reads the course table, where a
 * step that fails or is called off ends the sequence with its own outcome.
 */
#include "courses/KeptStudentLogin.h"

#include "base/UserTexts.h"
#include "courses/CourseReader.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"

KeptStudentLogin::KeptStudentLogin(const StudyContext &context, CourseReader &reader)
    : m_context(context)
    , m_reader(reader)
{
}

KeptStudentLogin::Outcome KeptStudentLogin::logIn(
    const QString &student, const QString &courseListUrl, QString &failure, const GoingOn &goingOn)
{
    if (!m_logIn) {
        failure = UserTexts::loginFailed;
        return Outcome::LoginFailed;
    }
    if (!m_logIn(student, courseListUrl, failure))
        return Outcome::LoginFailed;
    // The person may have taken over during the login's waits: their run's course list stays theirs.
    if (goingOn && !goingOn())
        return Outcome::CalledOff;
    // An empty address leaves the study state's courseListUrl as it was, whereas a given one
    // replaces it before the read and stays even if the read fails.
    if (courseListUrl.isEmpty())
        return Outcome::LoggedIn;
    m_context.state.courseListUrl = courseListUrl;
    return m_reader.readCourseList() ? Outcome::CourseListRead : Outcome::CourseListUnreadable;
}
