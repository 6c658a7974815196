#pragma once

#include <QString>

#include <functional>

class CourseReader;
struct StudyContext;

// What a run taken up at start-up and each student of a queue begin with, with nobody at the
// computer: the kept student logged in, and their course table read into the course list from the
// course list address, which becomes the run's. The login itself is the login layer's; the
// composition root hands it in.
class KeptStudentLogin
{
public:
    // Logs the student in and brings tab page 0 to the course list address (none: leaves it on
    // the page the login ends on); false with failure set to a text for the person.
    using LogIn = std::function<bool(const QString &student, const QString &courseListUrl, QString &failure)>;

    enum class Outcome {
        CourseListRead,
        // Logged in; without an address the course list is the caller's to find.
        LoggedIn,
        // Not logged in; failure says why.
        LoginFailed,
        // Logged in, but tab page 0 shows no course table at the address.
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
    LogIn m_logIn;
};
