#pragma once

#include "courses/CourseListFinder.h"

#include <QString>

#include <functional>

class CourseReader;
class Tdm_Dbase;
struct StudyContext;

// A student's session on the platform, for what is done with nobody at the computer: a stored
// student logged in, their course-selection page found as a person finds it (CourseListFinder: the
// learning space the platform opened by itself, the page's way in, the address kept from before)
// and its table read into the course list; the course list found again after the run's re-login;
// and whoever is logged in logged out before the next student, by the platform's own logout link
// or, where the pages offer none, with the site's cookies forgotten. A run taken up at start-up,
// the study queue and the run's re-login all go through it.
//
// The login itself is the login layer's, and the cookies are the browser profile's: the
// composition root hands both in.
class PlatformSession
{
public:
    // Logs the student in and brings tab page 0 to the course list address (none: leaves it on
    // the page the login ends on); false with failure set to a text for the person. Called here
    // without an address: the finder comes after it.
    using LogIn = std::function<bool(const QString &student, const QString &courseListUrl, QString &failure)>;
    // Forgets the cookies of the platform's domain in the browser profile; returns once the engine
    // has let them go, so that the next page is asked for without them.
    using CookieClearing = std::function<void(const QString &domain)>;
    // Asked after every wait: false when whoever asked has been called off meanwhile.
    using GoingOn = CourseListFinder::GoingOn;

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

    PlatformSession(const StudyContext &context, Tdm_Dbase &dbase, CourseReader &reader);
    PlatformSession(const PlatformSession &) = delete;
    PlatformSession &operator=(const PlatformSession &) = delete;

    void setLogIn(LogIn logIn) { m_logIn = std::move(logIn); }
    void setCookieClearing(CookieClearing clearing) { m_clearCookies = std::move(clearing); }

    // Logs the stored student in, finds their course list and reads it into the course list; the
    // page's address becomes the run's. courseListUrl is where the list was found before, looked
    // at last.
    Outcome logIn(const QString &student, const QString &courseListUrl, QString &failure, const GoingOn &goingOn = {});

    // Brings the course-selection page into tab page 0 as a person finds it, the kept address
    // last; true when tab page 0 shows it. Nothing is read.
    bool findCourseList(const QString &keptAddress, const GoingOn &goingOn = {});
    // After a login made again during the run: the kept address first (CourseListFinder).
    bool findCourseListAgain(const QString &keptAddress, const GoingOn &goingOn = {});

    // Logs out whoever is logged in, with this student's login address to find the logout link
    // where the page shown has none; true when the platform's own logout ended the session. The
    // tool strips are locked meanwhile.
    bool logOut(const QString &student, const GoingOn &goingOn = {});

private:
    bool clickLogoutLink();
    // Opens the login address on tab page 0; true when it shows a login form, as the platform does
    // to a browser no student is logged in with.
    bool showsLoginForm(const QString &loginUrl);

    const StudyContext &m_context;
    Tdm_Dbase &m_dbase;
    CourseReader &m_reader;
    CourseListFinder m_finder;
    LogIn m_logIn;
    CookieClearing m_clearCookies;
};
