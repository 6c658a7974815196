/*
 * Answers requests by their path: static files, portal pages, login and logout, study pages and
 * the calls a player page makes. handle() picks the method, which asks SimSessionStore whose
 * cookie it is and SimStudyTracker for students and players, and has the page classes build the
 * HTML. Faults set in SimOptions are applied on the way, with a count of how often each limited
 * one has struck. Requests that mix two students' sessions are booked to those concerned and then
 * answered as usual.
 */
#include "SimSite.h"

#include "SimClock.h"
#include "SimCounters.h"
#include "SimOptions.h"
#include "SimPortalPages.h"
#include "SimSessionStore.h"
#include "SimStudyPages.h"
#include "SimStudyTracker.h"

#include <QFile>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kCookie = u"VSID"_s;

// Without Max-Age or Expires the browser keeps the cookie for its own session. HttpOnly keeps it
// from page scripts.
QByteArray sessionCookie(const QString &token)
{
    return (kCookie + u'=' + token + u"; Path=/; HttpOnly"_s).toLatin1();
}

// Name and path have to match those in sessionCookie(), or the browser would keep the old cookie
// beside this one.
QByteArray clearedCookie()
{
    return (kCookie + u"=; Path=/; Max-Age=0"_s).toLatin1();
}

// A 1-based index from the address, as a 0-based one; -1 when absent or out of range.
int indexArg(const SimRequest &request, const QString &name, int count)
{
    // With count 3, "1" gives 0 and "3" gives 2, while "0", "4", "x" and an absent argument give
    // -1. Callers must rule out -1 before they index with the result.
    bool ok = false;
    const int value = request.arg(name).toInt(&ok);
    return ok && value >= 1 && value <= count ? value - 1 : -1;
}

} // namespace

// m_crossings gets one entry per student, indexed like tracker.students(), so the tracker must
// have its students before the site is built and keep their number and order.
SimSite::SimSite(const SimOptions &options, const SimClock &clock, SimCounters &counters,
                 SimSessionStore &sessions, SimStudyTracker &tracker)
    : m_options(options)
    , m_clock(clock)
    , m_counters(counters)
    , m_sessions(sessions)
    , m_tracker(tracker)
    , m_captchas(options.seed)
    , m_crossings(tracker.students().size())
{
}

// Starts a fault's count again, so a limit of 2 allows two more strikes after the switch. The
// prefixes catch all options of a fault that begin alike; other names change nothing.
void SimSite::faultSwitched(const QString &optionName)
{
    if (optionName.startsWith("player-hang"_L1))
        m_playerHangsStruck = 0;
    else if (optionName.startsWith("course-list-hang"_L1))
        m_courseListHangsStruck = 0;
    else if (optionName.startsWith("player-close"_L1))
        m_playerClosesStruck = 0;
    else if (optionName == "login-busy"_L1)
        m_busyLoginsStruck = 0;
}

// A hit uses up one strike, so this is to be called once per page served. With times 2 the first
// two calls hit and the third does not; times 0 means no limit, and seconds 0 switches the fault
// off.
bool SimSite::strikes(double seconds, int times, int *struck)
{
    if (seconds <= 0 || (times > 0 && *struck >= times))
        return false;
    ++*struck;
    return true;
}

// Expects the path in lower case. The four calls of a player page end in .aspx too, but are not
// pages and so are not slowed.
bool SimSite::isPagePath(const QString &lowerPath)
{
    static const QStringList calls = {u"/study/heartbeat.aspx"_s, u"/study/savepos.aspx"_s,
                                      u"/study/leave.aspx"_s, u"/study/event.aspx"_s};
    return (lowerPath == "/"_L1 || lowerPath.endsWith(".aspx"_L1)) && !calls.contains(lowerPath);
}

// The setting is in simulated time and the wait in real time, hence the conversion. Asking also
// counts a slow response, so ask once per request.
int SimSite::delayFor(const SimRequest &request)
{
    if (m_options.slowPageMs <= 0 || !isPagePath(request.path.toLower()))
        return 0;
    ++m_counters.slowResponses;
    return m_clock.toRealMs(m_options.slowPageMs);
}

// Fills refusal only when it returns -1. A page is refused with a redirect the browser follows; a
// player's call gets JSON naming the same target, as its script would otherwise be handed the
// login page in place of an answer.
int SimSite::student(const SimRequest &request, Refusal kind, SimResponse *refusal)
{
    SimSessionStore::Lookup result = SimSessionStore::Lookup::None;
    const int found = m_sessions.lookup(request.cookies.value(kCookie), &result);
    if (found >= 0)
        return found;
    const bool expired = result == SimSessionStore::Lookup::Expired;
    const QString target = expired ? loginPath() + u"?timeout=1"_s : loginPath();
    *refusal = kind == Refusal::Json
        ? SimResponse::json({{u"expired"_s, true}, {u"login"_s, target}})
        : SimResponse::redirect(target);
    // The stale cookie stays, so every later page tells of the timeout until the next login.
    return -1;
}

// Looks at all cookies of the name through ownerOf(), which also knows ended sessions and marks
// nothing. Two tokens of student 0 and one of student 3 make two owners: one request in the total,
// and one booked to each of the two.
void SimSite::noteMixedSessions(const SimRequest &request)
{
    QList<int> students;
    for (const QString &token : request.cookieValues.value(kCookie)) {
        bool valid = false;
        const int owner = m_sessions.ownerOf(token, &valid);
        if (owner >= 0 && !students.contains(owner))
            students.append(owner);
    }
    if (students.size() < 2)
        return;
    ++m_counters.mixedSessionRequests;
    for (const int owner : std::as_const(students))
        ++m_crossings[owner].mixedSessionRequests;
}

// For bookkeeping: unlike student(), it neither marks an outlived session nor counts an expiry.
int SimSite::sessionStudent(const SimRequest &request) const
{
    bool valid = false;
    const int owner = m_sessions.ownerOf(request.cookies.value(kCookie), &valid);
    return valid ? owner : -1;
}

SimResponse SimSite::asset(const QString &resource, const QByteArray &type) const
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return SimResponse::notFound();
    SimResponse response;
    response.contentType = type;
    response.body = file.readAll();
    return response;
}

SimResponse SimSite::handle(const SimRequest &request)
{
    // Runs before the path is looked at, so requests for files and unknown paths are covered too.
    noteMixedSessions(request);
    // The literals compared with path below must be in lower case.
    const QString path = request.path.toLower();
    if (path == "/css/site.css"_L1)
        return asset(u":/sim/site.css"_s, QByteArrayLiteral("text/css; charset=utf-8"));
    if (path == "/js/player.js"_L1)
        return asset(u":/sim/player.js"_s, QByteArrayLiteral("text/javascript; charset=utf-8"));
    if (path == "/"_L1 || path == "/default.aspx"_L1 || path == "/index.aspx"_L1) {
        ++m_counters.homePages;
        SimSessionStore::Lookup result;
        // An expired session is marked here too, but the home page is open to all and just shows
        // no name.
        const int s = m_sessions.lookup(request.cookies.value(kCookie), &result);
        return SimResponse::html(
            SimPortalPages::home(s >= 0 ? m_tracker.students()[s].account.name : QString(), !m_options.withoutLogout));
    }
    if (path == loginPath().toLower())
        return login(request);
    if (path == "/space/captcha.aspx"_L1) {
        const QByteArray image = m_captchas.image(request.arg(u"t"_s));
        if (image.isEmpty())
            return SimResponse::notFound();
        SimResponse response;
        response.contentType = QByteArrayLiteral("image/svg+xml");
        response.body = image;
        response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
        return response;
    }
    if (path == "/search.aspx"_L1) {
        SimSessionStore::Lookup result;
        const int s = m_sessions.lookup(request.cookies.value(kCookie), &result);
        return SimResponse::html(SimPortalPages::search(
            request.arg(u"txtKeyword"_s), s >= 0 ? m_tracker.students()[s].account.name : QString(),
            !m_options.withoutLogout));
    }
    if (path == "/space/logout.aspx"_L1)
        return m_options.withoutLogout || m_options.deadLogoutLink ? SimResponse::notFound() : logout(request);
    // Has to come before the /study/ prefix below, or studyPage() would take these calls and
    // answer a lost session with a redirect.
    if (path == "/study/heartbeat.aspx"_L1 || path == "/study/savepos.aspx"_L1
        || path == "/study/leave.aspx"_L1 || path == "/study/event.aspx"_L1)
        return playerCall(request, path);
    if (path == "/space/default.aspx"_L1 || path.startsWith("/study/"_L1))
        return studyPage(request, path);
    return SimResponse::notFound();
}

// A post passes a fixed order of gates: look-alike host, search button, busy refusal, captcha,
// credentials. An early answer leaves the later gates untouched, so a busy refusal uses up no
// captcha code and a wrong code ends the attempt before the password is compared.
SimResponse SimSite::login(const SimRequest &request)
{
    const QString &lookAlike = m_options.loginRedirectHost;
    if (!lookAlike.isEmpty()) {
        // A GET on another host is sent to the look-alike, while a POST there goes on to the real
        // login. The host comes without its port, so m_port is added to the address.
        if (request.host != lookAlike) {
            if (!request.post)
                return SimResponse::redirect(u"http://%1:%2%3"_s.arg(lookAlike).arg(m_port).arg(loginPath()));
        } else if (request.post) {
            // What a password sent to the wrong host would be: counted, and good for nothing.
            ++m_counters.lookAlikePosts;
            return loginPage(QString(), QString(), QString(), QString());
        } else {
            return loginPage(QString(), QString(), QString(), QString());
        }
    }
    const QString notice = request.arg(u"timeout"_s) == "1"_L1
        ? u"您的登录已超时，请重新登录。"_s
        : QString();
    if (!request.post) {
        // A student who is logged in gets no login form: the platform sends the browser on to
        // the student's own page.
        SimSessionStore::Lookup result = SimSessionStore::Lookup::None;
        if (m_sessions.lookup(request.cookies.value(kCookie), &result) >= 0)
            return SimResponse::redirect(u"/Space/Default.aspx"_s);
        return loginPage(QString(), notice, QString(), QString());
    }
    // On a page that is one form, the header's search button posts that form here too.
    if (request.form.contains(u"btnSearch"_s)) {
        // Handled ahead of the busy count and the captcha, so a search uses up neither and is not
        // booked as a failed login.
        QUrlQuery query;
        query.addQueryItem(u"txtKeyword"_s, request.form.value(u"txtKeyword"_s));
        return SimResponse::redirect(u"/Search.aspx?"_s + query.toString(QUrl::FullyEncoded));
    }
    // Too busy to look at the form at all.
    if (m_busyLoginsStruck < m_options.loginBusyTimes) {
        // The first loginBusyTimes posts that get this far are refused. Unlike in strikes(), zero
        // here means none.
        ++m_busyLoginsStruck;
        ++m_counters.failedLogins;
        ++m_counters.busyRefusals;
        return SimResponse::html(SimPortalPages::busy());
    }
    const QString id = request.form.value(u"tbx_UserID"_s);
    const QString name = request.form.value(u"tbx_UserName"_s);
    // The code answers this one attempt, whatever the rest of the form holds.
    if (m_options.loginCaptcha
        && !m_captchas.redeem(request.form.value(u"captchaToken"_s), request.form.value(u"tbx_Code"_s))) {
        ++m_counters.failedLogins;
        ++m_counters.captchaRefusals;
        return loginPage(u"验证码错误，请重新输入。"_s, QString(), id, name);
    }
    const int found = m_tracker.findStudent(id, name, request.form.value(u"tbx_Password"_s));
    if (found < 0) {
        ++m_counters.failedLogins;
        // An empty id or name gets the text asking for input. With both filled in, an empty
        // password gets the same text as a wrong one.
        const QString error = id.trimmed().isEmpty() || name.trimmed().isEmpty()
            ? u"请输入身份证号、姓名和密码。"_s
            : u"登录失败：身份证号、姓名或密码错误，请重新输入。"_s;
        return loginPage(error, QString(), id, name);
    }
    ++m_counters.logins;
    // Booked to the student now logging in, not to the one whose session was still on. That
    // session is not closed here and runs on in the store.
    const int before = sessionStudent(request);
    if (before >= 0 && before != found) {
        ++m_counters.foreignSessionLogins;
        ++m_crossings[found].foreignSessionLogins;
    }
    SimResponse response = SimResponse::redirect(u"/Space/Default.aspx"_s);
    response.headers.append({QByteArrayLiteral("Set-Cookie"), sessionCookie(m_sessions.open(found))});
    return response;
}

// With the captcha on, each call issues a new code, so a refused attempt gets a fresh one with its
// form. With it off the token is empty and the form has no code field.
SimResponse SimSite::loginPage(const QString &error, const QString &notice, const QString &typedId,
                               const QString &typedName)
{
    const QString captcha = m_options.loginCaptcha ? m_captchas.issue() : QString();
    SimResponse response = SimResponse::html(
        SimPortalPages::login(error, notice, m_options.missingLoginInput, typedId, typedName, captcha,
                              m_options.loginPageForm));
    // A page from the cache would show a code that is used up.
    if (!captcha.isEmpty())
        response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    return response;
}

// close() passes over an unknown or ended token, so a repeated logout gets the same answer and is
// not counted again.
SimResponse SimSite::logout(const SimRequest &request)
{
    m_sessions.close(request.cookies.value(kCookie));
    SimResponse response = SimResponse::redirect(u"/"_s);
    response.headers.append({QByteArrayLiteral("Set-Cookie"), clearedCookie()});
    return response;
}

// One session check covers all the pages below. Course and chapter are checked after it, as far as
// the path needs them.
SimResponse SimSite::studyPage(const SimRequest &request, const QString &path)
{
    SimResponse refusal;
    const int s = student(request, Refusal::Page, &refusal);
    if (s < 0)
        return refusal;
    const SimStudent &me = m_tracker.students()[s];
    const int courseCount = int(me.courses.size());
    const bool asPercent = m_options.finishedAsPercent;

    if (path == "/space/default.aspx"_L1)
        return SimResponse::html(SimPortalPages::studentSpace(me, asPercent, !m_options.withoutLogout,
            m_options.spaceOpensItself ? QString() : m_options.spaceLinkText));
    if (path == "/study/space.aspx"_L1)
        return SimResponse::html(SimPortalPages::learningSpace(me));
    if (path == "/study/courselist.aspx"_L1) {
        SimStudyPages::CourseListSetup setup{asPercent, m_options.missingStudyLinkRow,
                                             m_options.studyLinkBeforeTable, m_options.courseTableEmpty,
                                             m_options.withoutSurvey};
        setup.logoutLink = !m_options.withoutLogout;
        // Each list served can use up a strike, a reload included.
        if (strikes(m_options.courseListHangSeconds, m_options.courseListHangTimes, &m_courseListHangsStruck)) {
            ++m_counters.courseListHangs;
            setup.hangAfterMs = m_clock.toRealMs(qint64(m_options.courseListHangSeconds * 1000.0));
        }
        return SimResponse::html(SimStudyPages::courseList(me, setup));
    }
    if (path == "/study/wareinfo.aspx"_L1)
        return SimResponse::html(SimStudyPages::wareInfo());

    // Course page and survey name the course id; the pages of a chapter name it course and add
    // ware. So course=2 with ware=3 gives the indexes 1 and 2.
    const bool byId = path == "/study/course.aspx"_L1 || path == "/study/survey.aspx"_L1;
    const int course = indexArg(request, byId ? u"id"_s : u"course"_s, courseCount);
    if (course < 0)
        return SimResponse::notFound();
    if (path == "/study/course.aspx"_L1)
        return SimResponse::html(SimStudyPages::course(me, course,
            {asPercent, m_options.plainLectureLinks, m_options.lecturesReversed, !m_options.withoutLogout,
             m_options.playerWindow}));
    if (path == "/study/survey.aspx"_L1)
        return SimResponse::html(SimStudyPages::survey(me, course));

    // The range depends on the chosen course, so course must be known to be valid by now.
    const int chapter = indexArg(request, u"ware"_s, int(me.courses[course].chapters.size()));
    if (chapter < 0)
        return SimResponse::notFound();
    if (path == "/study/ware.aspx"_L1)
        return SimResponse::html(SimStudyPages::wareContent(me, course, chapter));
    if (path == "/study/player.aspx"_L1) {
        SimStudyPages::PlayerSetup setup;
        qint64 closeAfterMs = -1;
        // The time is kept twice: in simulated milliseconds for the tracker and in real ones for
        // the page. It stays -1 for the tracker when the fault does not strike.
        if (strikes(m_options.playerCloseSeconds, m_options.playerCloseTimes, &m_playerClosesStruck)) {
            closeAfterMs = qint64(m_options.playerCloseSeconds * 1000.0);
            setup.closeAfterMs = m_clock.toRealMs(closeAfterMs);
        }
        // Counted apart from the closing fault, so one player page can be hit by both.
        if (strikes(m_options.playerHangSeconds, m_options.playerHangTimes, &m_playerHangsStruck)) {
            ++m_counters.playerHangs;
            setup.hangAfterMs = m_clock.toRealMs(qint64(m_options.playerHangSeconds * 1000.0));
        }
        // Each player page served opens a player in the tracker. Its id goes into the page, whose
        // calls bring it back as pid.
        setup.playerId = m_tracker.open(s, course, chapter, closeAfterMs);
        setup.beatMs = m_tracker.beatIntervalRealMs();
        setup.confirmOnClose = m_options.confirmOnClose;
        setup.confirmAtChapterEnd = m_options.confirmAtChapterEnd;
        setup.leaveQuestion = m_options.leaveQuestion;
        setup.saveInClick = m_options.alertInSaveClick;
        setup.withoutFrame = m_options.playerWithoutFrame;
        setup.nextBoxUnstyled = m_options.nextBoxUnstyled;
        setup.missingElement = m_options.missingPlayerElement;
        setup.lastWithoutNext = m_options.lastChapterWithoutNext;
        SimResponse response = SimResponse::html(SimStudyPages::player(me, course, chapter, setup));
        // A page from the cache would carry the id of an earlier opening.
        response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
        return response;
    }
    return SimResponse::notFound();
}

// Beacons branch off early and are answered without a login. Reports and saves share the rest:
// session check, then the tracker, then a JSON answer made from its reading.
SimResponse SimSite::playerCall(const SimRequest &request, const QString &path)
{
    const QString pid = request.arg(u"pid"_s);
    // Every call names its player; one sent under another student's session is booked to the
    // player's student, and then treated as before: the beacons need no login, and a report or a
    // save finds no such player of the session's student.
    const int owner = m_tracker.ownerOf(pid);
    const int caller = sessionStudent(request);
    if (owner >= 0 && caller >= 0 && caller != owner) {
        ++m_counters.foreignPlayerCalls;
        ++m_crossings[owner].foreignPlayerCalls;
    }
    if (path == "/study/leave.aspx"_L1 || path == "/study/event.aspx"_L1) {
        // Beacons from a page that is going away: no login needed, and nobody reads the answer.
        if (path == "/study/leave.aspx"_L1) {
            // A page that leaves with the cookie of a session the platform ended could not have
            // saved any more, whether or not it had heard so yet.
            SimSessionStore::Lookup result = SimSessionStore::Lookup::None;
            // Uses lookup() and not sessionStudent(), because an expired session has to be told
            // from none. The tracker hears of it before close(), so that it knows when the player
            // goes.
            m_sessions.lookup(request.cookies.value(kCookie), &result);
            if (result == SimSessionStore::Lookup::Expired)
                m_tracker.sessionRefused(pid);
            m_tracker.close(pid);
        } else if (request.arg(u"kind"_s) == "confirm"_L1) {
            ++m_counters.confirmsRaised;
        } else if (request.arg(u"kind"_s) == "leave"_L1) {
            ++m_counters.leaveQuestions;
        } else if (request.arg(u"kind"_s) == "end-confirm"_L1) {
            ++m_counters.chapterEndConfirms;
        }
        // Events of an unknown kind end here too, uncounted and with the same empty answer.
        SimResponse response;
        response.status = 204;
        return response;
    }

    SimResponse refusal;
    const int s = student(request, Refusal::Json, &refusal);
    if (s < 0) {
        // Also reached with a missing or logged-out session, not just an expired one.
        m_tracker.sessionRefused(pid);
        return refusal;
    }
    const bool save = path == "/study/savepos.aspx"_L1;
    // The player's own save at a chapter's end says so; anything else is the button.
    const bool byButton = request.arg(u"by"_s) != "chapter-end"_L1;
    const SimStudyTracker::Reading reading = save
        ? m_tracker.save(pid, s, byButton ? SimStudyTracker::SaveKind::Button : SimStudyTracker::SaveKind::ChapterEnd)
        : m_tracker.beat(pid, s, request.arg(u"visible"_s) == "1"_L1);
    // A report is counted even when its player turns out to be unknown below; a save is counted
    // there, as refused.
    if (!save)
        ++m_counters.heartbeats;
    if (!reading.known) {
        if (save)
            ++m_counters.refusedSaves;
        return SimResponse::json({{u"closed"_s, true}});
    }
    // The percentage is rounded down, so 59999 of 60000 ms gives 99, and it stays 0 until the
    // reading is ready. qMax keeps a requirement of zero from being divided by.
    QJsonObject answer{
        {u"text"_s, reading.text()},
        {u"percent"_s, reading.ready ? int(reading.studiedMs * 100 / qMax<qint64>(1, reading.requiredMs)) : 0},
        {u"ready"_s, reading.ready},
        {u"full"_s, reading.full},
        {u"done"_s, reading.chapterDone},
    };
    if (save && byButton && m_options.alertOnSave) {
        ++m_counters.alertsRaised;
        answer.insert(u"alert"_s, u"学习进度保存成功！"_s);
    }
    // Only a save made inside the click can raise its alert there.
    if (save && byButton && m_options.alertInSaveClick && request.arg(u"sync"_s) == "1"_L1) {
        // Does not depend on the alert above: with both options on, one synchronous save by the
        // button carries both texts.
        ++m_counters.clickAlertsRaised;
        answer.insert(u"clickAlert"_s, u"已保存学习进度。"_s);
    }
    return SimResponse::json(answer);
}
