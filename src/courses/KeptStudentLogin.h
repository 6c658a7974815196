#pragma once

#include "courses/CourseListFinder.h"

#include <QString>

#include <functional>

class CourseReader;
struct StudyContext;

// What a run taken up at start-up and each student of a queue begin with, with nobody at the
// computer: the kept student logged in, their course-selection page found as a person finds it
// (CourseListFinder: the learning space the platform opened by itself, the page's way in, the
// address kept from before) and its table read into the course list; the page's address becomes
// the run's. The login itself is the login layer's; the composition root hands it in.
class KeptStudentLogin
{
public:
    // Logs the student in and brings tab page 0 to the course list address (none: leaves it on
    // the page the login ends on); false with failure set to a text for the person. Called here
    // without an address: the finder comes after it.
    using LogIn = std::function<bool(const QString &student, const QString &courseListUrl, QString &failure)>;

    enum class Outcome {
        CourseListRead,
        // Not logged in; failure says why.
        LoginFailed,
        // Logged in, but no course table was found, neither by the student's own page nor at the
        // address kept.
        CourseListUnreadable,
        // Whoever asked was called off during the login's waits; nothing was read.
        CalledOff,
    };
    // Asked once the login has returned: false when whoever asked has been called off meanwhile.
    using GoingOn = std::function<bool()>;

    KeptStudentLogin(const StudyContext &context, CourseReader &reader);
    KeptStudentLogin(const KeptStudentLogin &) = delete;
    KeptStudentLogin &operator=(const KeptStudentLogin &) = delete;

    void setLogIn(LogIn logIn) { m_logIn = std::move(logIn); }

    Outcome logIn(const QString &student, const QString &courseListUrl, QString &failure, const GoingOn &goingOn = {});

private:
    const StudyContext &m_context;
    CourseReader &m_reader;
    CourseListFinder m_finder;
    LogIn m_logIn;
};
