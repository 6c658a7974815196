// The simulated platform over HTTP: logins, sessions, the server-side study clock and the faults,
// as a browser or a script meets them, checked against the state view. The study clock counts
// only while a player is open, visible and ready; only a save credits it; a player that goes
// loses what it had not saved; a student earns no more than the wall time; and the state view's
// ledger accounts for every open millisecond and books every lost one to what took it. The
// platform runs on a clock the test moves, so the time rules are met at exact moments instead of
// after real waits.

#include "SimHttpTest.h"
#include "SimNetProbe.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using namespace SimHttpTest;

class TestSimPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginForm_data();
    void loginForm();
    void login_data();
    void login();
    void loginCaptcha();
    void loginPageLayouts();
    void busyLogins_data();
    void busyLogins();
    void sessionBooksTellOverlaps();
    void pagesNeedALogin_data();
    void pagesNeedALogin();
    void loggedInStudentGetsNoLoginForm();
    void courseTable_data();
    void courseTable();
    void playerPage();
    void playerPageFaults_data();
    void playerPageFaults();
    void savedTimeIsCredited();
    void hiddenPlayerEarnsNothing();
    void unsavedTimeIsLost_data();
    void unsavedTimeIsLost();
    void lostTimeIsBookedByItsCause_data();
    void lostTimeIsBookedByItsCause();
    void fullChapterIsCreditedOnlyByThePlayersOwnSave();
    void oneStudentEarnsAtMostWallTime_data();
    void oneStudentEarnsAtMostWallTime();
    void studentsStudyAtOnce_data();
    void studentsStudyAtOnce();
    void crossedSessionsAreBooked_data();
    void crossedSessionsAreBooked();
    void stateTellsWhenCountingBegan_data();
    void stateTellsWhenCountingBegan();
    void lenInfoHold_data();
    void lenInfoHold();
    void stallEndsOnlyWithAReload_data();
    void stallEndsOnlyWithAReload();
    void expiry_data();
    void expiry();
    void alertOnSave_data();
    void alertOnSave();
    void slowPagesDoNotHoldUpTheServer();
    void failingPagesStrikeTheFirstOpenings_data();
    void failingPagesStrikeTheFirstOpenings();
    void platformClosesAPlayer();
    void uncreditedSaves();
    void studyClockRunsAtTheStudySpeed_data();
    void studyClockRunsAtTheStudySpeed();
    void networkFaults_data();
    void networkFaults();
    void networkFaultEndsOnRealTime();
    void stateViewAndControl();
};

// The empty row is the control: no input is dropped, so all four ids must be there. Each other row
// names the one input that loses its id.
void TestSimPlatform::loginForm_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("complete") << QString();
    QTest::newRow("no tbx_UserID") << u"tbx_UserID"_s;
    QTest::newRow("no tbx_UserName") << u"tbx_UserName"_s;
    QTest::newRow("no tbx_Password") << u"tbx_Password"_s;
    QTest::newRow("no btn_Login") << u"btn_Login"_s;
}

void TestSimPlatform::loginForm()
{
    QFETCH(QString, missing);
    SimOptions options;
    options.missingLoginInput = missing;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);

    const auto page = client.get(u"/Space/Login.aspx"_s);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
    QVERIFY(page.text.contains(u"<meta charset=\"utf-8\">"_s));
    // Counting finds a doubled id as well as an absent one, and the closing quote in the pattern
    // keeps a longer id from matching. With btn_Login missing, the first three ids must occur once
    // and the last not at all.
    for (const QString &id : {u"tbx_UserID"_s, u"tbx_UserName"_s, u"tbx_Password"_s, u"btn_Login"_s}) {
        const int expected = id == missing ? 0 : 1;
        QVERIFY2(page.text.count(u"id=\""_s + id + u'"') == expected, qPrintable(id));
    }
    // People can still submit the form by hand when the button has lost its id.
    QVERIFY(page.text.contains(u"type=\"submit\""_s));
}

// acceptedAs does two jobs: empty, it sends the row down the refusal branch; filled, it is the
// name the student's page must show and the one student the state must report as logged in.
void TestSimPlatform::login_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("acceptedAs"); // empty: refused

    const SimStudentAccount demo = SimOptions::demoStudent();
    QTest::newRow("demo student") << demo.id << demo.name << demo.password << demo.name;
    // This account exists only because login() appends it to the options with the same three
    // values. Change them in both places, or the row is refused.
    QTest::newRow("second student") << u"220102198505050011"_s << u"李华"_s << u"pass1"_s << u"李华"_s;
    // Only id and name are padded, while the expected name is not: the platform must ignore the
    // blanks both when it looks up the account and when it shows the name.
    QTest::newRow("blanks around id and name") << u" "_s + demo.id + u" "_s << u" "_s + demo.name
                                               << demo.password << demo.name;
    QTest::newRow("wrong password") << demo.id << demo.name << u"demo124"_s << QString();
    QTest::newRow("password letter case") << demo.id << demo.name << u"DEMO123"_s << QString();
    QTest::newRow("wrong name") << demo.id << u"王小红"_s << demo.password << QString();
    // The password belongs to an account the platform does know, so the row fails if a password is
    // accepted without being tied to the id and name it came with.
    QTest::newRow("another student's password") << demo.id << demo.name << u"pass1"_s << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
}

// The student's page is requested with the same client right after the login, so its status tells
// whether the login left a usable session: 200 if it did, 302 if not. The state is read last, so
// its counters take in the whole attempt.
void TestSimPlatform::login()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, acceptedAs);
    SimOptions options;
    options.students.append({u"220102198505050011"_s, u"李华"_s, u"pass1"_s});
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);

    const auto answer = client.login(id, name, password);
    const auto space = client.get(u"/Space/Default.aspx"_s);
    const QJsonObject state = client.state();
    const QJsonArray students = state[u"students"_s].toArray();
    // A refusal is a normal page with status 200 that carries an error and the form again, not an
    // HTTP error. It must count as one failed login and leave every student logged out.
    if (acceptedAs.isEmpty()) {
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.text.contains(u"class=\"error\""_s));
        QVERIFY(answer.text.contains(u"id=\"tbx_UserID\""_s));
        QCOMPARE(space.status, 302);
        QCOMPARE(counters(state)[u"failedLogins"_s].toInt(), 1);
        QCOMPARE(counters(state)[u"logins"_s].toInt(), 0);
        for (const auto &student : students)
            QVERIFY(!student.toObject()[u"loggedIn"_s].toBool());
        return;
    }
    QCOMPARE(answer.status, 302);
    QCOMPARE(answer.location, QByteArray("/Space/Default.aspx"));
    QVERIFY(answer.setCookie.startsWith("VSID="));
    QCOMPARE(space.status, 200);
    QVERIFY(space.text.contains(u"<span id=\"lblPersonName\">"_s + acceptedAs + u"</span>"_s));
    QCOMPARE(counters(state)[u"logins"_s].toInt(), 1);
    for (const auto &student : students) {
        const QJsonObject s = student.toObject();
        // Comparing the two truth values checks both directions at once: the accepted student must
        // be logged in and each other student must not be.
        QCOMPARE(s[u"loggedIn"_s].toBool(), s[u"name"_s].toString() == acceptedAs);
    }
}

// With the captcha on, a login needs the code of the image its own page showed: no code, a wrong
// one or a used one is refused like a wrong password. Switched off at run time, the form is plain.
void TestSimPlatform::loginCaptcha()
{
    SimOptions options;
    options.loginCaptcha = true;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    const SimStudentAccount demo = SimOptions::demoStudent();
    static const QRegularExpression tokenField(u"name=\"captchaToken\" value=\"([0-9a-f]+)\""_s);
    // The code is read from the image's markup, one digit per text element. If the image drew
    // several digits in one element, this pattern would miss them and the size check of four would
    // fail.
    static const QRegularExpression digit(u">([0-9])</text>"_s);

    // A fresh page: its token, and the code as a person reads it off the image.
    auto freshCode = [&](QString *token, QString *code) {
        const auto page = client.get(u"/Space/Login.aspx"_s);
        QVERIFY(page.text.contains(u"id=\"tbx_Code\""_s));
        QVERIFY(page.text.contains(u"id=\"imgCaptcha\""_s));
        *token = tokenField.match(page.text).captured(1);
        QVERIFY(!token->isEmpty());
        const auto image = client.get(u"/Space/Captcha.aspx?t="_s + *token);
        QCOMPARE(image.status, 200);
        QCOMPARE(image.contentType, QByteArray("image/svg+xml"));
        code->clear();
        for (auto it = digit.globalMatch(image.text); it.hasNext();)
            *code += it.next().captured(1);
        QCOMPARE(code->size(), 4);
    };
    // The plain login helper sends no captcha fields, so this posts the form whole, with the token
    // that ties the typed code to the image it was read from.
    auto loginWith = [&](const QString &token, const QString &code) {
        return client.post(u"/Space/Login.aspx"_s,
                           {{u"tbx_UserID"_s, demo.id}, {u"tbx_UserName"_s, demo.name},
                            {u"tbx_Password"_s, demo.password}, {u"tbx_Code"_s, code},
                            {u"captchaToken"_s, token}, {u"btn_Login"_s, u"登 录"_s}});
    };

    QString token;
    QString code;
    freshCode(&token, &code);
    // A QVERIFY that fails inside the lambda returns from the lambda only, and the test would go
    // on. Stopping here keeps the code below from indexing into an empty string.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(client.loginDemo().status, 200); // no code at all
    QString wrong = code;
    // The first digit moves up by one and 9 wraps to 0, so 4821 becomes 5821 and 9821 becomes
    // 0821. The result is always four digits and always different, so it is refused for its value
    // and not for its form.
    wrong[0] = wrong[0] == u'9' ? u'0' : QChar(wrong[0].unicode() + 1);
    QCOMPARE(loginWith(token, wrong).status, 200);
    // The wrong try has used the code up: the right one no longer opens the door.
    QCOMPARE(loginWith(token, code).status, 200);
    QCOMPARE(client.get(u"/Space/Default.aspx"_s).status, 302);
    // The three refusals are the login without a code, the one with the wrong code and the one
    // with the right code after it was used up.
    QCOMPARE(counters(client.state())[u"captchaRefusals"_s].toInt(), 3);
    QCOMPARE(counters(client.state())[u"logins"_s].toInt(), 0);
    QCOMPARE(client.get(u"/Space/Captcha.aspx?t=unknown"_s).status, 404);

    freshCode(&token, &code);
    if (QTest::currentTestFailed())
        return;
    const auto accepted = loginWith(token, code);
    QCOMPARE(accepted.status, 302);
    QCOMPARE(accepted.location, QByteArray("/Space/Default.aspx"));
    QCOMPARE(client.get(u"/Space/Default.aspx"_s).status, 200);

    QString error;
    QVERIFY(platform->setOption(u"login-captcha"_s, u"off"_s, &error));
    // A new client is needed because the first one is logged in by now, and a logged-in student is
    // redirected away from the login page instead of being shown the form.
    SimHttpClient other(*platform);
    QVERIFY(!other.get(u"/Space/Login.aspx"_s).text.contains(u"tbx_Code"_s));
    QCOMPARE(other.loginDemo().status, 302);
    QVERIFY(!other.state()[u"faults"_s].toObject()[u"loginCaptcha"_s].toBool());
}

// The login page as portals make it: a site search in the header, apart from the login form, or,
// switched on, inside one form over the whole page. Either way the login works, and the search
// answers whether it was sent on its own or with the page's one form.
void TestSimPlatform::loginPageLayouts()
{
    auto platform = startPlatform(SimOptions());
    QVERIFY(platform);
    SimHttpClient client(*platform);
    // Matches an opening form tag with or without attributes, but not the closing tag, so the
    // count is the number of forms on the page.
    static const QRegularExpression formTag(u"<form[ >]"_s);

    const QString apart = client.get(u"/Space/Login.aspx"_s).text;
    QCOMPARE(apart.count(formTag), 2);
    QVERIFY(apart.indexOf(u"id=\"txtKeyword\""_s) < apart.indexOf(u"id=\"loginForm\""_s));
    QVERIFY(client.get(u"/"_s).text.contains(u"id=\"txtKeyword\""_s));
    // The query is 学时 percent-encoded as UTF-8, and the answer must quote it decoded. That shows
    // the address is read as UTF-8 and not byte by byte.
    const auto found = client.get(u"/Search.aspx?txtKeyword=%E5%AD%A6%E6%97%B6"_s);
    QCOMPARE(found.status, 200);
    QVERIFY(found.text.contains(u"没有找到与“学时”有关的内容。"_s));

    QString error;
    QVERIFY(platform->setOption(u"login-page-form"_s, u"on"_s, &error));
    const QString whole = client.get(u"/Space/Login.aspx"_s).text;
    QCOMPARE(whole.count(formTag), 1);
    // Together the two order checks prove one form around everything: it opens before the search
    // box, and the password field comes before the first closing tag.
    QVERIFY(whole.indexOf(u"<form id=\"form1\""_s) < whole.indexOf(u"id=\"txtKeyword\""_s));
    QVERIFY(whole.indexOf(u"id=\"tbx_Password\""_s) < whole.indexOf(u"</form>"_s));
    // What the press of the search button sends when one form covers the page: the empty login
    // field travels along, but btn_Login does not. It must lead to the search and must not count
    // as a failed login.
    const auto searched = client.post(u"/Space/Login.aspx"_s,
        {{u"txtKeyword"_s, u"学时"_s}, {u"btnSearch"_s, u"搜索"_s}, {u"tbx_UserID"_s, QString()}});
    QCOMPARE(searched.status, 302);
    QVERIFY(searched.location.startsWith("/Search.aspx?txtKeyword="));
    QCOMPARE(counters(client.state())[u"failedLogins"_s].toInt(), 0);
    QCOMPARE(client.loginDemo().status, 302);
}

void TestSimPlatform::busyLogins_data()
{
    QTest::addColumn<bool>("atStart"); // on the command line; otherwise switched on while it runs
    QTest::addColumn<int>("times");
    QTest::newRow("once, from the start") << true << 1;
    QTest::newRow("twice, switched on while running") << false << 2;
}

// A busy platform turns the right record down with its busy page, the box before the document and
// no form, and makes no session; the login after the busy answers passes. Switched on at run
// time, it counts from then.
void TestSimPlatform::busyLogins()
{
    QFETCH(bool, atStart);
    QFETCH(int, times);
    SimOptions options;
    if (atStart)
        options.loginBusyTimes = times;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    if (!atStart) {
        QCOMPARE(client.loginDemo().status, 302);
        QCOMPARE(client.get(u"/Space/Logout.aspx"_s).status, 302);
        QString error;
        QVERIFY2(platform->setOption(u"login-busy"_s, QString::number(times), &error), qPrintable(error));
    }
    const int loginsBefore = counters(client.state())[u"logins"_s].toInt();

    for (int k = 0; k < times; ++k) {
        const auto busy = client.loginDemo();
        QCOMPARE(busy.status, 200);
        QVERIFY(busy.setCookie.isEmpty());
        QVERIFY2(busy.text.startsWith(u"<script type=\"text/javascript\">alert('系统繁忙，请稍后再试。');</script>"_s),
            qPrintable(busy.text.left(120)));
        QVERIFY(busy.text.indexOf(u"<!DOCTYPE html>"_s) > busy.text.indexOf(u"alert("_s));
        QVERIFY(busy.text.contains(u"<span class=\"error\" id=\"lblError\">系统繁忙，请稍后再试。</span>"_s));
        QVERIFY(!busy.text.contains(u"tbx_Password"_s));
        QVERIFY(!busy.text.contains(u"lblPersonName"_s));
        QCOMPARE(client.get(u"/Space/Default.aspx"_s).status, 302);
        QVERIFY(!client.state()[u"students"_s].toArray()[0].toObject()[u"loggedIn"_s].toBool());
    }
    const QJsonObject refused = counters(client.state());
    QCOMPARE(refused[u"busyRefusals"_s].toInt(), times);
    QCOMPARE(refused[u"failedLogins"_s].toInt(), times);
    QCOMPARE(refused[u"logins"_s].toInt(), loginsBefore);

    const auto accepted = client.loginDemo();
    QCOMPARE(accepted.status, 302);
    QCOMPARE(accepted.location, QByteArray("/Space/Default.aspx"));
    QCOMPARE(client.get(u"/Space/Default.aspx"_s).status, 200);
    QCOMPARE(counters(client.state())[u"logins"_s].toInt(), loginsBefore + 1);
    QCOMPARE(counters(client.state())[u"busyRefusals"_s].toInt(), times);
    QCOMPARE(client.state()[u"faults"_s].toObject()[u"loginBusy"_s].toInt(), times);
}

// Each path must also work after the login, where 200 is expected, so the course and chapter
// numbers have to exist under the default options. A chapter past the last one would answer 404.
void TestSimPlatform::pagesNeedALogin_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("student's page") << u"/Space/Default.aspx"_s;
    QTest::newRow("learning space") << u"/Study/Space.aspx"_s;
    QTest::newRow("course table") << u"/Study/CourseList.aspx"_s;
    QTest::newRow("course page") << u"/Study/Course.aspx?id=2"_s;
    QTest::newRow("player") << u"/Study/Player.aspx?course=2&ware=3"_s;
    QTest::newRow("player info frame") << u"/Study/WareInfo.aspx"_s;
}

// Asks for the same path before and after the login with one client. A visitor who never had a
// session goes to the plain login address; the timeout=1 variant is for sessions that ended, as
// expiry() checks.
void TestSimPlatform::pagesNeedALogin()
{
    QFETCH(QString, path);
    auto platform = startPlatform();
    QVERIFY(platform);
    SimHttpClient client(*platform);

    const auto before = client.get(path);
    QCOMPARE(before.status, 302);
    QCOMPARE(before.location, QByteArray("/Space/Login.aspx"));

    QCOMPARE(client.loginDemo().status, 302);
    const auto after = client.get(path);
    QCOMPARE(after.status, 200);
    QCOMPARE(after.contentType, QByteArray("text/html; charset=utf-8"));
    QVERIFY(after.text.contains(u"<meta charset=\"utf-8\">"_s));
}

// As real platforms do, a student already logged in is sent on to the student's own page instead
// of a login form; after logging out, or once the session has expired, the form is back.
void TestSimPlatform::loggedInStudentGetsNoLoginForm()
{
    auto platform = startPlatform();
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);

    const auto again = client.get(u"/Space/Login.aspx"_s);
    QCOMPARE(again.status, 302);
    QCOMPARE(again.location, QByteArray("/Space/Default.aspx"));
    QVERIFY(!again.text.contains(u"tbx_UserID"_s));
    const auto space = client.get(u"/Space/Default.aspx"_s);
    QCOMPARE(space.status, 200);
    QVERIFY(space.text.contains(u"id=\"lblPersonName\""_s));

    QCOMPARE(client.get(u"/Space/Logout.aspx"_s).status, 302);
    const auto afterLogout = client.get(u"/Space/Login.aspx"_s);
    QCOMPARE(afterLogout.status, 200);
    QVERIFY(afterLogout.text.contains(u"id=\"tbx_UserID\""_s));

    // The second login gives expireSessions() a session to end. Without it the form would appear
    // merely because of the logout above, and the expiry would go untested.
    QCOMPARE(client.loginDemo().status, 302);
    platform->expireSessions();
    const auto expired = client.get(u"/Space/Login.aspx?timeout=1"_s);
    QCOMPARE(expired.status, 200);
    QVERIFY(expired.text.contains(u"id=\"tbx_UserID\""_s));
}

// The books a test of several students reads: when each session began and ended, whether by the
// student's logout, and every login made while another student's session was still valid.
void TestSimPlatform::sessionBooksTellOverlaps()
{
    SimOptions options;
    const SimStudentAccount second {u"110101199202022345"_s, u"李小红"_s, u"pass-li"_s};
    options.students = {SimOptions::demoStudent(), second};
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient first(*platform);
    SimHttpClient other(*platform);
    const auto counter = [&](const char *name) {
        return platform->state()[u"counters"_s].toObject()[QLatin1String(name)].toInt();
    };
    // The index is the account's place in options.students: 0 is the demo student, 1 the second
    // one. Sessions are listed in the order they began, so element 0 is the first login.
    const auto sessions = [&](int student) {
        return platform->state()[u"students"_s].toArray()[student].toObject()[u"sessions"_s].toArray();
    };

    // One after the other: the first logged out before the second logs in.
    QCOMPARE(first.loginDemo().status, 302);
    platform->advance(100);
    QCOMPARE(first.get(u"/Space/Logout.aspx"_s).status, 302);
    platform->advance(100);
    QCOMPARE(other.login(second.id, second.name, second.password).status, 302);
    QCOMPARE(counter("logouts"), 1);
    QCOMPARE(counter("overlappingLogins"), 0);
    const QJsonObject ended = sessions(0)[0].toObject();
    QVERIFY(ended[u"loggedOut"_s].toBool());
    // Session times are simulated seconds since the start. The first login comes before any
    // advance, at 0; 100 ms of the steady clock later it ends at 10, and after another 100 ms the
    // second student logs in at 20.
    QCOMPARE(ended[u"loginAt"_s].toDouble(), 0.0);
    QCOMPARE(ended[u"endedAt"_s].toDouble(), 10.0);
    QCOMPARE(sessions(1)[0].toObject()[u"loginAt"_s].toDouble(), 20.0);
    // A running session must carry endedAt as an explicit JSON null. A key that is absent reads as
    // undefined, for which isNull() is false, so leaving the key out fails here.
    QVERIFY(sessions(1)[0].toObject()[u"endedAt"_s].isNull());

    // The first back in while the second's session is still on: the platform sees both at once.
    QCOMPARE(first.loginDemo().status, 302);
    QCOMPARE(counter("overlappingLogins"), 1);
    // The same student logged in twice is no overlap of two students.
    QCOMPARE(other.get(u"/Space/Logout.aspx"_s).status, 302);
    // The other student has logged out just before, so the one session still valid is this
    // student's own, and the overlap counter has to stay at 1.
    QCOMPARE(first.loginDemo().status, 302);
    QCOMPARE(counter("overlappingLogins"), 1);
    QCOMPARE(counter("logouts"), 2);
    // A logout with no session behind it ends nothing.
    QCOMPARE(SimHttpClient(*platform).get(u"/Space/Logout.aspx"_s).status, 302);
    QCOMPARE(counter("logouts"), 2);

    // A platform without a logout: no 退出 on the student's page, no logout address.
    QVERIFY(first.get(u"/Space/Default.aspx"_s).text.contains(u"/Space/Logout.aspx"_s));
    QVERIFY(platform->setOption(u"without-logout"_s, u"1"_s));
    QVERIFY(!first.get(u"/Space/Default.aspx"_s).text.contains(u"/Space/Logout.aspx"_s));
    QCOMPARE(first.get(u"/Space/Logout.aspx"_s).status, 404);
    QCOMPARE(counter("logouts"), 2);
}

// Rows are numbered from 1, so missingLinkRow 0 means that no link is left out. The percentage
// flag changes only how a finished course is labelled.
void TestSimPlatform::courseTable_data()
{
    QTest::addColumn<int>("missingLinkRow");
    QTest::addColumn<bool>("asPercent");
    QTest::newRow("every link, 已完成") << 0 << false;
    QTest::newRow("every link, 100%") << 0 << true;
    QTest::newRow("row 3 without its link") << 3 << false;
}

void TestSimPlatform::courseTable()
{
    QFETCH(int, missingLinkRow);
    QFETCH(bool, asPercent);
    SimOptions options;
    options.courses = 4;
    options.finishedCourses = 1;
    options.missingStudyLinkRow = missingLinkRow;
    options.finishedAsPercent = asPercent;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);

    const QString html = client.get(u"/Study/CourseList.aspx"_s).text;
    QCOMPARE(html.count(u">学习课程</a>"_s), missingLinkRow ? 3 : 4);
    // The page is read line by line, so the platform has to write each table row on a line of its
    // own. value(0) gives an empty string when no line matches, and the next check then names the
    // trouble instead of an index running out of range.
    const QStringList lines = html.split(u'\n');
    for (int row = 1; row <= 4; ++row) {
        const QString line = lines.filter(u"<tr><td>%1</td>"_s.arg(row)).value(0);
        QVERIFY2(!line.isEmpty(), "one line per course row");
        QCOMPARE(line.contains(u">学习课程</a>"_s), row != missingLinkRow);
    }

    const QString label = asPercent ? u"100%"_s : u"已完成"_s;
    int finished = 0;
    for (int course = 1; course <= 4; ++course) {
        const QJsonObject c = courseState(client.state(), course);
        // The state says which course is finished and the test does not assume it. Nothing has
        // been studied, so an unfinished course can only show 0%, and the total below must come to
        // the one finished course asked for.
        QCOMPARE(c[u"progress"_s].toString(), c[u"finished"_s].toBool() ? label : u"0%"_s);
        QVERIFY(html.contains(u">"_s + c[u"progress"_s].toString() + u"</td>"_s));
        finished += c[u"finished"_s].toBool() ? 1 : 0;
    }
    QCOMPARE(finished, 1);
}

void TestSimPlatform::playerPage()
{
    SimOptions options;
    // Two chapters give all three cases in one course: chapter 1 has a next chapter, chapter 2 is
    // the last and links back to the course, and chapter 3 does not exist and answers 404.
    options.chapters = 2;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString name = courseState(client.state(), 2)[u"name"_s].toString();

    const QString first = client.get(u"/Study/Player.aspx?course=2&ware=1"_s).text;
    QVERIFY(first.contains(u"<span id=\"lblCourseName\">"_s + name + u"</span>"_s));
    QVERIFY(first.contains(u"id=\"btnSavePos\""_s));
    QVERIFY(first.contains(u"id=\"btnClose\""_s));
    QVERIFY(first.contains(u"id=\"divNextWareLink\" class=\"next-box\" style=\"display:none\""_s));
    QVERIFY(first.contains(u"id=\"hyNextWareLink\" class=\"btn\" href=\"/Study/Player.aspx?course=2&amp;ware=2\""_s));
    // Frame 0 is the study-time frame, ahead of the courseware frame.
    QVERIFY(first.indexOf(u"src=\"/Study/WareInfo.aspx\""_s) >= 0);
    QVERIFY(first.indexOf(u"src=\"/Study/WareInfo.aspx\""_s) < first.indexOf(u"<iframe id=\"ifrWare\""_s));
    QCOMPARE(first.count(u"<iframe"_s), 2);
    QVERIFY(client.get(u"/Study/WareInfo.aspx"_s).text.contains(u"<div id=\"LenInfoDiv\" class=\"len\">请稍候...</div>"_s));
    // After the last chapter the box leads back to the course's lectures.
    QVERIFY(client.get(u"/Study/Player.aspx?course=2&ware=2"_s)
                .text.contains(u"id=\"hyNextWareLink\" class=\"btn\" href=\"/Study/Course.aspx?id=2\""_s));
    QCOMPARE(client.get(u"/Study/Player.aspx?course=2&ware=3"_s).status, 404);

    // The course page: one lecture link per chapter, each opening a new window.
    const QString course = client.get(u"/Study/Course.aspx?id=2"_s).text;
    QCOMPARE(course.count(u"target=\"_blank\">第"_s), 2);
    QVERIFY(course.contains(u"<a href=\"/Study/Player.aspx?course=2&amp;ware=1\" target=\"_blank\">第1讲 "_s));
}

// Texts under present must occur exactly once in the page, and those under absent not at all. They
// are compared as plain text, so a change in the order of a tag's attributes on the platform has
// to be repeated here.
void TestSimPlatform::playerPageFaults_data()
{
    QTest::addColumn<QString>("option"); // switched on at run time; empty for none
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("finished"); // the chapter is done: the page offers the next one
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString saveButton = u"<input type=\"button\" id=\"btnSavePos\" class=\"btn big\" value=\"保存学习进度\" "
                               "data-role=\"save\">"_s;
    const QString closeButton = u"<input type=\"button\" id=\"btnClose\" class=\"btn gray\" value=\"关闭\" "
                                "data-role=\"close\">"_s;
    const QString nextLink = u"<a id=\"hyNextWareLink\" class=\"btn\" href=\"/Study/Player.aspx?course=1&amp;ware=2\" "
                             "data-role=\"next\">"_s;
    const QString infoFrame = u"<iframe id=\"ifrLenInfo\""_s;
    // The baseline the fault rows are read against: with nothing switched on, every element has
    // its id, the next box is hidden and the script flags are false.
    QTest::newRow("as usual") << QString() << QString() << false
                              << QStringList{infoFrame, saveButton, closeButton, nextLink,
                                             u"<div id=\"divNextWareLink\" class=\"next-box\" style=\"display:none\">"_s,
                                             u"saveInClick: false"_s, u"confirmAtChapterEnd: false"_s,
                                             u"nextBoxUnstyled: false"_s}
                              << QStringList{u"class=\"info-panel\""_s, u"id=\"LenInfoDiv\""_s};
    QTest::newRow("next chapter offered") << QString() << QString() << true
                                          << QStringList{u"<div id=\"divNextWareLink\" class=\"next-box\" style=\"display:block\">"_s}
                                          << QStringList{u"display:none"_s};
    QTest::newRow("no frame") << u"player-without-frame"_s << QString() << false
                              << QStringList{u"<div class=\"info-panel\">"_s,
                                             u"<div id=\"LenInfoDiv\" class=\"len\">请稍候...</div>"_s,
                                             u"<div class=\"ware-inline\">"_s, saveButton, closeButton, nextLink}
                              << QStringList{u"<iframe"_s};
    // The absent text is the bare id, so it may not turn up anywhere in the page, not even in a
    // script. The button itself stays, recognisable by its data-role.
    QTest::newRow("no btnSavePos") << u"missing-player-element"_s << u"btnSavePos"_s << false
                                   << QStringList{u"<input type=\"button\" class=\"btn big\" value=\"保存学习进度\" data-role=\"save\">"_s, closeButton, nextLink}
                                   << QStringList{u"btnSavePos"_s};
    QTest::newRow("no btnClose") << u"missing-player-element"_s << u"btnClose"_s << false
                                 << QStringList{u"<input type=\"button\" class=\"btn gray\" value=\"关闭\" data-role=\"close\">"_s, saveButton, nextLink}
                                 << QStringList{u"btnClose"_s};
    QTest::newRow("no hyNextWareLink") << u"missing-player-element"_s << u"hyNextWareLink"_s << false
                                       << QStringList{u"<a class=\"btn\" href=\"/Study/Player.aspx?course=1&amp;ware=2\" data-role=\"next\">"_s,
                                                      saveButton, closeButton}
                                       << QStringList{u"hyNextWareLink"_s};
    QTest::newRow("unstyled box, chapter running") << u"next-box-unstyled"_s << u"1"_s << false
                                                   << QStringList{u"<div id=\"divNextWareLink\" class=\"next-box\" style=\"display:none\">"_s,
                                                                  u"nextBoxUnstyled: true"_s}
                                                   << QStringList{};
    // The option shows only once the next chapter is offered: the box then has no inline style at
    // all. While the chapter is still running, the row above requires display:none as before.
    QTest::newRow("unstyled box, next chapter offered") << u"next-box-unstyled"_s << u"1"_s << true
                                                        << QStringList{u"<div id=\"divNextWareLink\" class=\"next-box\">"_s}
                                                        << QStringList{u"display:"_s};
    QTest::newRow("alert inside the save click") << u"alert-in-save-click"_s << u"1"_s << false
                                                 << QStringList{u"saveInClick: true"_s, saveButton} << QStringList{};
    QTest::newRow("confirm at the chapter's end") << u"confirm-at-chapter-end"_s << u"1"_s << false
                                                  << QStringList{u"confirmAtChapterEnd: true"_s} << QStringList{};
}

// With a single course, finishedCourses = 1 makes chapter 1 done before anything is studied, and
// that alone makes the page offer chapter 2. The fault is switched on after the login and before
// the page is fetched, because the page is built from the options in force at that moment.
void TestSimPlatform::playerPageFaults()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(bool, finished);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    SimOptions options;
    options.courses = 1;
    options.chapters = 2;
    options.finishedCourses = finished ? 1 : 0;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    if (!option.isEmpty()) {
        // For a row without a value the request ends in a bare equals sign, as in
        // player-without-frame=, and the platform has to take that as switching the option on.
        const auto switched = client.get(u"/__sim/control?"_s + option + u'=' + value);
        QCOMPARE(switched.status, 200);
    }

    const auto page = client.get(u"/Study/Player.aspx?course=1&ware=1"_s);
    QCOMPARE(page.status, 200);
    for (const QString &text : present)
        QVERIFY2(page.text.count(text) == 1, qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!page.text.contains(text), qPrintable(text));
    // Whatever is missing, the course name and the box stay where the program looks for them.
    QCOMPARE(page.text.count(u"id=\"lblCourseName\""_s), 1);
    QCOMPARE(page.text.count(u"id=\"divNextWareLink\""_s), 1);
}

// Follows one stretch of study through its states: counted by the reports, held as unsaved, then
// moved to credited by the save. Course figures, counters and ledger are compared at each stage,
// since each of them could drift on its own.
void TestSimPlatform::savedTimeIsCredited()
{
    SimOptions options;
    // Ten minutes a chapter and three chapters make 1800 s. The fifty seconds studied below give
    // 50 * 100 / 1800, which integer division cuts to 2, so the table must show 2%.
    options.chapterMinutes = 10;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    QVERIFY(!pid.isEmpty());

    QCOMPARE(client.beat(pid)[u"text"_s].toString(), u"0:00:00/0:10:00"_s);
    // Half a second of the steady clock: fifty simulated seconds.
    const int studied = studiedSeconds(studyFor(*platform, client, pid, 500)[u"text"_s].toString());
    QCOMPARE(studied, 50);
    QJsonObject course = courseState(client.state(), 1);
    // The reading shows whole seconds while the state may hold a fraction more, so unsaved time
    // can be above the number shown but never below it.
    QVERIFY(course[u"unsaved"_s].toDouble() >= studied);
    QCOMPARE(course[u"credited"_s].toDouble(), 0.0);

    const QJsonObject saved = client.save(pid);
    const int shown = studiedSeconds(saved[u"text"_s].toString());
    course = courseState(client.state(), 1);
    QVERIFY(shown >= studied);
    QCOMPARE(int(course[u"credited"_s].toDouble()), shown);
    QCOMPARE(course[u"unsaved"_s].toDouble(), 0.0);
    QCOMPARE(counters(client.state())[u"saves"_s].toInt(), 1);
    QCOMPARE(counters(client.state())[u"chapterEndSaves"_s].toInt(), 0);
    // Three chapters of ten minutes: the table shows the whole percentage studied.
    QCOMPARE(course[u"progress"_s].toString(), u"%1%"_s.arg(shown * 100 / 1800));

    // An empty ledgerProblem means the ledger adds up. With everything saved, counted and saved
    // time must agree to the millisecond and nothing may be lost; the credited seconds are rounded
    // because they arrive as a floating-point number.
    const QJsonObject ledger = course[u"study"_s].toObject();
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"savedMs"_s), qRound64(course[u"credited"_s].toDouble() * 1000));
    QCOMPARE(ms(ledger, u"countedMs"_s), ms(ledger, u"savedMs"_s));
    QCOMPARE(ledger[u"saves"_s].toInt(), 1);
    QCOMPARE(ms(ledger, u"lostMs"_s), 0);
}

void TestSimPlatform::hiddenPlayerEarnsNothing()
{
    SimOptions options;
    options.chapterMinutes = 10;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);

    studyFor(*platform, client, pid, 600, false); // a minute of simulated time behind another window
    QCOMPARE(courseState(client.state(), 1)[u"unsaved"_s].toDouble(), 0.0);

    studyFor(*platform, client, pid, 200, true);
    // Only the visible stretch counts, twenty simulated seconds, not the hidden minute before it.
    QCOMPARE(courseState(client.state(), 1)[u"unsaved"_s].toDouble(), 20.0);
    // The hidden 600 ms come to 60000 simulated ms and are booked as hidden. They are not lost
    // time, because they were never counted in the first place.
    const QJsonObject ledger = study(client.state(), 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"hiddenMs"_s), 60000);
}

void TestSimPlatform::unsavedTimeIsLost_data()
{
    QTest::addColumn<QString>("end");      // how the player goes: closed, reloaded or dropped
    QTest::addColumn<bool>("fullChapter"); // it studied the whole chapter, and still never saved
    QTest::newRow("closed") << u"closed"_s << false;
    QTest::newRow("reloaded") << u"reloaded"_s << false;
    QTest::newRow("heartbeat stopped") << u"dropped"_s << false;
    QTest::newRow("whole chapter, closed") << u"closed"_s << true;
}

// Lets a player count time without saving, makes it go in one of three ways, and checks that the
// same amount leaves unsaved and arrives in lost. The unsaved figure has to be read while the
// player is open, because afterwards it is zero.
void TestSimPlatform::unsavedTimeIsLost()
{
    QFETCH(QString, end);
    QFETCH(bool, fullChapter);
    SimOptions options;
    // Half a minute lets the 300 ms below fill the chapter exactly. With ten minutes the same
    // thirty simulated seconds stay far from the end, so the two kinds of row differ only in
    // whether the chapter is full.
    options.chapterMinutes = fullChapter ? 0.5 : 10;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    if (fullChapter) {
        // Thirty simulated seconds fill the chapter; the clock stops there.
        QVERIFY(studyFor(*platform, client, pid, 300)[u"full"_s].toBool());
        // Ten more simulated seconds on a full chapter: the ledger must keep countedMs at 30000
        // and book the extra 10000 as fullMs. Being full does not make the chapter done, since
        // done needs a save.
        const QJsonObject reading = studyFor(*platform, client, pid, 100);
        QCOMPARE(reading[u"text"_s].toString(), u"0:00:30/0:00:30"_s);
        QVERIFY(!reading[u"done"_s].toBool());
        QCOMPARE(ms(study(client.state(), 1), u"countedMs"_s), 30000);
        QCOMPARE(ms(study(client.state(), 1), u"fullMs"_s), 10000);
    } else {
        studyFor(*platform, client, pid, 300);
    }
    const double unsaved = courseState(client.state(), 1)[u"unsaved"_s].toDouble();
    QVERIFY(unsaved > 0);

    if (end == "dropped"_L1) {
        // The limit is read from the state and used as steady-clock milliseconds, so the test
        // follows the platform's own setting. The edge belongs to the open side: gone at the limit
        // plus one, not at the limit.
        const int dropAfter = client.state()[u"dropAfterMs"_s].toInt();
        QVERIFY(dropAfter > 0);
        // Silent for as long as the platform allows, it is still open; a moment more and it has gone.
        platform->advance(dropAfter);
        QCOMPARE(players(client.state()).size(), 1);
        platform->advance(1);
        QVERIFY(players(client.state()).isEmpty());
    } else {
        // A reload is a leave followed by a new opening, so both rows share this step. The leave
        // must come first, or the old player would still be open and hold its unsaved time.
        QCOMPARE(client.leave(pid), 204);
    }
    if (end == "reloaded"_L1) // the new page starts from what was saved: nothing
        QCOMPARE(client.beat(client.openPlayer(1, 1))[u"text"_s].toString(),
                 fullChapter ? u"0:00:00/0:00:30"_s : u"0:00:00/0:10:00"_s);

    const QJsonObject state = client.state();
    QCOMPARE(courseState(state, 1)[u"unsaved"_s].toDouble(), 0.0);
    QCOMPARE(courseState(state, 1)[u"credited"_s].toDouble(), 0.0);
    QCOMPARE(courseState(state, 1)[u"progress"_s].toString(), u"0%"_s);
    QCOMPARE(counters(state)[u"progressLost"_s].toInt(), 1);
    QCOMPARE(counters(state)[u"playersDropped"_s].toInt(), end == "dropped"_L1 ? 1 : 0);
    QCOMPARE(counters(state)[u"chaptersCompleted"_s].toInt(), 0);
    const QJsonObject ledger = study(state, 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"savedMs"_s), 0);
    QCOMPARE(ms(ledger, u"lostMs"_s), ms(ledger, u"countedMs"_s));
    // The unsaved figure is in seconds as a floating-point number and the ledger in whole
    // milliseconds. The slack of one millisecond takes up the rounding between them.
    QVERIFY(double(ms(ledger, u"lostMs"_s)) >= unsaved * 1000 - 1);
    QCOMPARE(counters(state)[u"lostSeconds"_s].toDouble(), double(ms(ledger, u"lostMs"_s)) / 1000.0);
    QCOMPARE(ledger[u"lostPlayers"_s].toInt(), 1);
    if (fullChapter)
        QCOMPARE(ms(ledger, u"lostMs"_s), 30000);
    // A closed player's clock cannot be saved any more either.
    QVERIFY(client.save(pid)[u"closed"_s].toBool());
    QCOMPARE(courseState(client.state(), 1)[u"credited"_s].toDouble(), 0.0);
}

// The end strings are read in pieces by the test: the prefix expire ends the session, beat in the
// middle lets the page hear of it, and the suffix leave or silence says how the player goes. The
// expire rows require that the ended session stays the cause, whatever finishes the player
// afterwards.
void TestSimPlatform::lostTimeIsBookedByItsCause_data()
{
    QTest::addColumn<QString>("end"); // what happens to the player after it saved once and studied on
    QTest::addColumn<QString>("cause"); // where the books must put what it had not saved
    QTest::newRow("page closed") << u"leave"_s << u"pageLeft"_s;
    QTest::newRow("closed by the platform") << u"platform-close"_s << u"platformClosed"_s;
    QTest::newRow("stopped reporting") << u"silence"_s << u"stoppedReporting"_s;
    QTest::newRow("session ended, page told, then left") << u"expire-beat-leave"_s << u"sessionEnded"_s;
    QTest::newRow("session ended, page left untold") << u"expire-leave"_s << u"sessionEnded"_s;
    QTest::newRow("session ended, page told, then silent") << u"expire-beat-silence"_s << u"sessionEnded"_s;
    QTest::newRow("save refused") << u"uncredited"_s << u"saveRefused"_s;
}

void TestSimPlatform::lostTimeIsBookedByItsCause()
{
    QFETCH(QString, end);
    QFETCH(QString, cause);
    SimOptions options;
    options.chapterMinutes = 10;
    if (end == "platform-close"_L1)
        options.playerCloseSeconds = 40; // ten simulated seconds after the second spell below
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    QVERIFY(!pid.isEmpty());
    // Fifteen simulated seconds are saved and fifteen more are studied after that. The books must
    // then hold both credited and lost time, and a loss that wrongly took in the saved part would
    // upset the sums.
    studyFor(*platform, client, pid, 150);
    QVERIFY(!client.save(pid)[u"closed"_s].toBool());
    studyFor(*platform, client, pid, 150);
    const qint64 held = ms(study(client.state(), 1), u"unsavedMs"_s);
    QVERIFY(held > 0);

    if (end.startsWith("expire"_L1)) {
        platform->expireSessions();
        // Reporting is how a page learns that its session has ended. The rows with and without
        // this report must book the loss alike, so the cause cannot hang on whether the page was
        // told.
        if (end.contains("beat"_L1))
            QVERIFY(client.beat(pid)[u"expired"_s].toBool());
    }
    if (end.endsWith("leave"_L1)) {
        QCOMPARE(client.leave(pid), 204);
    } else if (end.endsWith("silence"_L1)) {
        const int dropAfter = client.state()[u"dropAfterMs"_s].toInt();
        platform->advance(dropAfter + 1);
        QVERIFY(players(client.state()).isEmpty());
    } else if (end == "platform-close"_L1) {
        // The two spells took 300 ms and this adds 100, which makes 400 ms or forty simulated
        // seconds: exactly the closing time set above. The next report must then be refused.
        platform->advance(100);
        QVERIFY(client.beat(pid)[u"closed"_s].toBool());
    } else if (end == "uncredited"_L1) {
        // Refusal starts at the present simulated time, given in seconds, and concerns course 1
        // only. The first save came earlier and stays credited. The refused one still finds the
        // player open, so closed is false although its time is lost.
        platform->setUncredited(double(platform->clock().simMs()) / 1000.0, 1);
        QVERIFY(!client.save(pid)[u"closed"_s].toBool());
    }

    const QJsonObject state = client.state();
    const QJsonObject ledger = study(state, 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"unsavedMs"_s), 0);
    QVERIFY(ms(ledger, u"savedMs"_s) > 0);
    QVERIFY(ms(ledger, u"lostMs"_s) >= held);

    const QJsonObject books = courseState(state, 1)[u"books"_s].toObject();
    // The fallback of -1 keeps an absent key from passing as a true zero, which matters most for
    // the unsaved minutes below. The books are in minutes: 15 s credited and 15 s lost would read
    // 0.25 and 0.25, with 0.5 played.
    const double lost = books[u"lostMinutes"_s].toDouble(-1);
    QCOMPARE(lost, double(ms(ledger, u"lostMs"_s)) / 60000.0);
    QCOMPARE(books[u"creditedMinutes"_s].toDouble(-1), courseState(state, 1)[u"credited"_s].toDouble() / 60.0);
    QCOMPARE(books[u"playedMinutes"_s].toDouble(-1), books[u"creditedMinutes"_s].toDouble() + lost);
    QCOMPARE(books[u"unsavedMinutes"_s].toDouble(-1), 0.0);
    const QJsonObject by = books[u"lostMinutesBy"_s].toObject();
    // The size check makes sure that every known cause is listed, even at zero. The loop then
    // requires the whole loss under the expected cause and exactly 0 under each other one, so a
    // loss split between two causes fails.
    QCOMPARE(by.size(), lossKeys().size());
    for (auto it = by.constBegin(); it != by.constEnd(); ++it)
        QVERIFY2(it.value().toDouble(-1) == (it.key() == cause ? lost : 0.0), qPrintable(it.key()));
    // The student's books are the sum of the courses'.
    const QJsonObject total = state[u"students"_s].toArray()[0].toObject()[u"books"_s].toObject();
    QCOMPARE(total[u"lostMinutesBy"_s].toObject()[cause].toDouble(-1), lost);
}

// Runs both chapters of a one-course platform to their end. The credit must move only with the
// save marked chapter-end, never with the clock reaching the end, and the second pass shows that
// the course is finished by the last chapter's save.
void TestSimPlatform::fullChapterIsCreditedOnlyByThePlayersOwnSave()
{
    SimOptions options;
    options.courses = 1;
    options.chapters = 2;
    options.chapterMinutes = 0.5;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString box = u"id=\"divNextWareLink\" class=\"next-box\" style=\"display:%1\""_s;

    for (int chapter = 1; chapter <= 2; ++chapter) {
        const QString pid = client.openPlayer(1, chapter);
        const QJsonObject reading = studyFor(*platform, client, pid, 300);
        QVERIFY(reading[u"full"_s].toBool());
        QCOMPARE(reading[u"text"_s].toString(), u"0:00:30/0:00:30"_s);
        QVERIFY(!reading[u"done"_s].toBool());
        QJsonObject course = courseState(client.state(), 1);
        // Before the save the credit holds the earlier chapters only: 30 * 0 = 0 in the first pass
        // and 30 * 1 = 30 in the second. The current chapter's thirty seconds are still unsaved,
        // so the progress shown is 0% and then 50%.
        QCOMPARE(course[u"credited"_s].toDouble(), 30.0 * (chapter - 1));
        QCOMPARE(course[u"unsaved"_s].toDouble(), 30.0);
        QCOMPARE(course[u"progress"_s].toString(), chapter == 1 ? u"0%"_s : u"50%"_s);
        // Until the save the chapter is not over: a page opened now offers no next chapter.
        const QString page = u"/Study/Player.aspx?course=1&ware=%1"_s.arg(chapter);
        QVERIFY(client.get(page).text.contains(box.arg(u"none"_s)));

        // The by=chapter-end mark makes this the player's own save. It is counted under
        // chapterEndSaves and not under saves, which is why the totals at the end are 2 and 0.
        const QJsonObject saved = client.save(pid, u"&by=chapter-end"_s);
        QVERIFY(saved[u"done"_s].toBool());
        QCOMPARE(saved[u"text"_s].toString(), u"0:00:30/0:00:30"_s);
        QVERIFY(!saved.contains(u"alert"_s));
        course = courseState(client.state(), 1);
        QCOMPARE(course[u"credited"_s].toDouble(), 30.0 * chapter);
        QCOMPARE(course[u"unsaved"_s].toDouble(), 0.0);
        QCOMPARE(course[u"progress"_s].toString(), chapter == 1 ? u"50%"_s : u"已完成"_s);
        QVERIFY(client.get(page).text.contains(box.arg(u"block"_s)));
        QCOMPARE(client.leave(pid), 204);
    }
    const QJsonObject state = client.state();
    QVERIFY(courseState(state, 1)[u"finished"_s].toBool());
    QCOMPARE(counters(state)[u"chaptersCompleted"_s].toInt(), 2);
    QCOMPARE(counters(state)[u"chapterEndSaves"_s].toInt(), 2);
    QCOMPARE(counters(state)[u"saves"_s].toInt(), 0);
    QCOMPARE(counters(state)[u"progressLost"_s].toInt(), 0);
    const QJsonObject ledger = study(state, 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"savedMs"_s), 60000);
    QCOMPARE(ledger[u"chapterEndSaves"_s].toInt(), 2);
    QVERIFY(client.get(u"/Study/CourseList.aspx"_s).text.contains(u">已完成</td>"_s));
}

void TestSimPlatform::oneStudentEarnsAtMostWallTime_data()
{
    QTest::addColumn<int>("secondStudent");    // whose the second player is: 0 the demo student, 1 another
    QTest::addColumn<bool>("secondLogin");     // the second player runs in a login of its own
    QTest::addColumn<int>("secondCourse");
    QTest::addColumn<int>("secondChapter");
    QTest::newRow("two players of one course") << 0 << false << 1 << 2;
    QTest::newRow("two players of two courses") << 0 << false << 2 << 1;
    QTest::newRow("two logins of one student") << 0 << true << 2 << 1;
    QTest::newRow("two students") << 1 << true << 1 << 1;
}

// Keeps two players open at once and lets them report in turn. For one student the counted time of
// both together may not exceed the time that passed, whether they share a login or not; for two
// students each has that limit separately.
void TestSimPlatform::oneStudentEarnsAtMostWallTime()
{
    QFETCH(int, secondStudent);
    QFETCH(bool, secondLogin);
    QFETCH(int, secondCourse);
    QFETCH(int, secondChapter);
    SimOptions options;
    options.chapterMinutes = 10;
    options.students.append({u"220102198505050011"_s, u"李华"_s, u"pass1"_s});
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient first(*platform);
    QCOMPARE(first.loginDemo().status, 302);
    SimHttpClient other(*platform);
    // A reference, not a copy: without a login of its own the second player runs in the first
    // client's session. With one it uses the other client, whose login may be the same student's
    // or another's.
    SimHttpClient &second = secondLogin ? other : first;
    if (secondLogin) {
        const auto login = secondStudent ? other.login(u"220102198505050011"_s, u"李华"_s, u"pass1"_s)
                                         : other.loginDemo();
        QCOMPARE(login.status, 302);
    }

    // Taken before either player opens, so the measured span covers the whole life of both and the
    // upper limit holds without any slack.
    const qint64 openedAt = platform->clock().simMs();
    const QString a = first.openPlayer(1, 1);
    const QString b = second.openPlayer(secondCourse, secondChapter);
    // Both report in turn, as two open windows do, for 0.6 s of the steady clock.
    for (int turn = 0; turn < 15; ++turn) {
        // Each of the fifteen turns moves the clock 40 ms, 600 ms in all, which is 60000 simulated
        // ms. Neither player is silent for longer than one turn, so both are kept alive and both
        // have stretches to claim.
        first.beat(a);
        platform->advance(20);
        second.beat(b);
        platform->advance(20);
    }
    // A last report from each brings both players up to the present moment before the wall time is
    // taken; otherwise the second player's stretch could end before the span it is measured
    // against.
    first.beat(a);
    second.beat(b);
    const qint64 wallMs = platform->clock().simMs() - openedAt;

    const QJsonObject state = first.state();
    for (int course = 1; course <= 2; ++course) {
        // Runs to student 0 alone when both players are the demo student's, and to students 0 and
        // 1 when the second player is another's.
        for (int student = 0; student <= secondStudent; ++student) {
            const QString problem = ledgerProblem(study(state, course, student));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
    QJsonArray open = players(state, 0);
    if (secondStudent)
        open.append(players(state, 1)[0]);
    QCOMPARE(open.size(), 2);
    for (const auto &player : open)
        QVERIFY2(player.toObject()[u"countedMs"_s].toDouble() > 0, "each player counts its share");

    const qint64 demo = ms(studentStudy(state, 0), u"countedMs"_s);
    QVERIFY2(demo <= wallMs, qPrintable(u"%1 > %2"_s.arg(demo).arg(wallMs)));
    if (!secondStudent) {
        // The time one player counted, the other could not.
        QVERIFY(ms(studentStudy(state, 0), u"overlapMs"_s) > 0);
        return;
    }
    // Another student's time is their own.
    const qint64 li = ms(studentStudy(state, 1), u"countedMs"_s);
    QVERIFY2(li <= wallMs, qPrintable(u"%1 > %2"_s.arg(li).arg(wallMs)));
    QCOMPARE(ms(studentStudy(state, 0), u"overlapMs"_s), 0);
    QCOMPARE(ms(studentStudy(state, 1), u"overlapMs"_s), 0);
    // Shows that the limit is kept per student and not for the platform as a whole: the two totals
    // together must exceed the 60 simulated seconds that passed, which one shared allowance would
    // rule out.
    QVERIFY2(demo + li > wallMs, qPrintable(u"%1 + %2 <= %3"_s.arg(demo).arg(li).arg(wallMs)));
}

void TestSimPlatform::studentsStudyAtOnce_data()
{
    QTest::addColumn<bool>("thirdInTwoBrowsers"); // the third student has a second browser open too
    QTest::newRow("three students, a browser each") << false;
    QTest::newRow("three students, the third in two browsers") << true;
}

void TestSimPlatform::studentsStudyAtOnce()
{
    QFETCH(bool, thirdInTwoBrowsers);
    SimOptions options;
    options.chapterMinutes = 10;
    options.students = {SimOptions::demoStudent(), {u"110101199202022345"_s, u"李小红"_s, u"pass-li"_s},
        {u"110101199303033456"_s, u"张大力"_s, u"pass-zhang"_s}};
    auto platform = startPlatform(options);
    QVERIFY(platform);
    // Each browser keeps its own cookies; all log in before anybody studies.
    std::vector<std::unique_ptr<SimHttpClient>> browsers;
    QList<int> studentOf = {0, 1, 2};
    if (thirdInTwoBrowsers)
        studentOf << 2;
    for (const int s : std::as_const(studentOf)) {
        browsers.push_back(std::make_unique<SimHttpClient>(*platform));
        const SimStudentAccount &account = options.students[s];
        QCOMPARE(browsers.back()->login(account.id, account.name, account.password).status, 302);
    }

    // Every student opens the first chapter of their first course; the third's second browser
    // opens another course. They report in turn, as windows side by side do.
    const qint64 openedAt = platform->clock().simMs();
    QStringList pids;
    for (size_t b = 0; b < browsers.size(); ++b) {
        pids << browsers[b]->openPlayer(b < 3 ? 1 : 2, 1);
        QVERIFY(!pids.constLast().isEmpty());
        QVERIFY(browsers[b]->beat(pids.constLast()).contains(u"text"_s));
    }
    for (int turn = 0; turn < 15; ++turn) {
        for (size_t b = 0; b < browsers.size(); ++b) {
            platform->advance(20);
            QVERIFY(browsers[b]->beat(pids[qsizetype(b)]).contains(u"text"_s));
        }
    }
    for (size_t b = 0; b < browsers.size(); ++b)
        browsers[b]->beat(pids[qsizetype(b)]);
    const qint64 wallMs = platform->clock().simMs() - openedAt;
    for (size_t b = 0; b < browsers.size(); ++b)
        QVERIFY(browsers[b]->save(pids[qsizetype(b)]).contains(u"text"_s));

    const QJsonObject state = platform->state();
    for (int s = 0; s < 3; ++s) {
        const QString name = options.students[s].name;
        const bool doubled = thirdInTwoBrowsers && s == 2;
        for (int course = 1; course <= 2; ++course) {
            const QString problem = ledgerProblem(study(state, course, s));
            QVERIFY2(problem.isEmpty(), qPrintable(name + u": "_s + problem));
        }
        // Every student is credited the whole stretch, and no more: other students' players take
        // nothing of it, the student's own second player only what the first had counted already.
        const QJsonObject own = studentStudy(state, s);
        QCOMPARE(ms(own, u"countedMs"_s), wallMs);
        QCOMPARE(ms(own, u"savedMs"_s), wallMs);
        QCOMPARE(ms(own, u"overlapMs"_s) > 0, doubled);
        const double credited
            = courseState(state, 1, s)[u"credited"_s].toDouble() + courseState(state, 2, s)[u"credited"_s].toDouble();
        QCOMPARE(credited, double(wallMs) / 1000.0);
        QCOMPARE(players(state, s).size(), doubled ? 2 : 1);

        const QJsonObject student = state[u"students"_s].toArray()[s].toObject();
        const QJsonArray sessions = student[u"sessions"_s].toArray();
        QCOMPARE(sessions.size(), doubled ? 2 : 1);
        for (const QJsonValue &session : sessions)
            QVERIFY2(session[u"active"_s].toBool(), qPrintable(name + u": a later login ended a session"_s));
        const QJsonObject crossings = student[u"sessionCrossings"_s].toObject();
        for (const QString &key : crossings.keys())
            QVERIFY2(crossings[key].toInt() == 0, qPrintable(name + u": "_s + key));
        QCOMPARE(crossings.size(), 3);
    }
    const QJsonObject count = counters(state);
    QCOMPARE(count[u"logins"_s].toInt(), int(browsers.size()));
    QCOMPARE(count[u"overlappingLogins"_s].toInt(), int(browsers.size()) - 1);
    for (const char *key : {"mixedSessionRequests", "foreignPlayerCalls", "foreignSessionLogins"})
        QVERIFY2(count[QLatin1String(key)].toInt() == 0, key);

    // Each browser still reaches its own student's page, and only that one.
    for (size_t b = 0; b < browsers.size(); ++b) {
        const QString page = browsers[b]->get(u"/Space/Default.aspx"_s).text;
        for (int s = 0; s < 3; ++s) {
            const bool shown = page.contains(u"<span id=\"lblPersonName\">"_s + options.students[s].name);
            QCOMPARE(shown, s == studentOf[qsizetype(b)]);
        }
    }
}

void TestSimPlatform::crossedSessionsAreBooked_data()
{
    // The cookies of one request, by whose session each is: A and A2 two sessions of the demo
    // student, B the other student's, Bgone one of B's that was logged out. A request for A's
    // player (its reports, save and leave beacon) or A's login; a page is whoever's session it
    // is served under.
    QTest::addColumn<QStringList>("cookies");
    QTest::addColumn<QString>("call"); // page, beat, save, leave or login
    QTest::addColumn<int>("mixed"); // booked to A and to B alike
    QTest::addColumn<int>("foreignCalls");
    QTest::addColumn<int>("foreignLogins");
    QTest::addColumn<bool>("reachesA"); // the page was A's, A's player answered or went, A logged in

    const QStringList a {u"A"_s};
    const QStringList b {u"B"_s};
    const QStringList gone {u"Bgone"_s};
    const QStringList ab {u"A"_s, u"B"_s};
    QTest::newRow("A's page, A's session") << a << u"page"_s << 0 << 0 << 0 << true;
    QTest::newRow("a page under B's session is B's") << b << u"page"_s << 0 << 0 << 0 << false;
    QTest::newRow("a page with A's and B's sessions") << ab << u"page"_s << 1 << 0 << 0 << false;
    QTest::newRow("a page with B's and A's sessions")
        << QStringList {u"B"_s, u"A"_s} << u"page"_s << 1 << 0 << 0 << true;
    QTest::newRow("a page with two sessions of A") << QStringList {u"A"_s, u"A2"_s} << u"page"_s << 0 << 0 << 0 << true;
    QTest::newRow("a page with B's ended session and A's")
        << QStringList {u"Bgone"_s, u"A"_s} << u"page"_s << 1 << 0 << 0 << true;
    QTest::newRow("A's report, A's session") << a << u"beat"_s << 0 << 0 << 0 << true;
    QTest::newRow("A's report under B's session") << b << u"beat"_s << 0 << 1 << 0 << false;
    QTest::newRow("A's report with A's and B's sessions") << ab << u"beat"_s << 1 << 1 << 0 << false;
    QTest::newRow("A's report under B's ended session") << gone << u"beat"_s << 0 << 0 << 0 << false;
    QTest::newRow("A's save, A's session") << a << u"save"_s << 0 << 0 << 0 << true;
    QTest::newRow("A's save under B's session") << b << u"save"_s << 0 << 1 << 0 << false;
    // The beacon of a page that goes away needs no login: it ends the player whoever sends it.
    QTest::newRow("A's leave beacon under B's session") << b << u"leave"_s << 0 << 1 << 0 << true;
    QTest::newRow("A's leave beacon without cookies") << QStringList() << u"leave"_s << 0 << 0 << 0 << true;
    QTest::newRow("A's login over B's session") << b << u"login"_s << 0 << 0 << 1 << true;
    QTest::newRow("A's login over A's session") << a << u"login"_s << 0 << 0 << 0 << true;
    QTest::newRow("A's login over B's ended session") << gone << u"login"_s << 0 << 0 << 0 << true;
}

void TestSimPlatform::crossedSessionsAreBooked()
{
    QFETCH(QStringList, cookies);
    QFETCH(QString, call);
    QFETCH(int, mixed);
    QFETCH(int, foreignCalls);
    QFETCH(int, foreignLogins);
    QFETCH(bool, reachesA);
    SimOptions options;
    const SimStudentAccount a = SimOptions::demoStudent();
    const SimStudentAccount b {u"110101199202022345"_s, u"李小红"_s, u"pass-li"_s};
    options.students = {a, b};
    auto platform = startPlatform(options);
    QVERIFY(platform);
    QHash<QString, QByteArray> session;
    SimHttpClient first(*platform);
    SimHttpClient second(*platform);
    SimHttpClient other(*platform);
    SimHttpClient left(*platform);
    QCOMPARE(first.loginDemo().status, 302);
    QCOMPARE(second.loginDemo().status, 302);
    QCOMPARE(other.login(b.id, b.name, b.password).status, 302);
    QCOMPARE(left.login(b.id, b.name, b.password).status, 302);
    session[u"A"_s] = first.sessionCookie();
    session[u"A2"_s] = second.sessionCookie();
    session[u"B"_s] = other.sessionCookie();
    session[u"Bgone"_s] = left.sessionCookie();
    QCOMPARE(left.get(u"/Space/Logout.aspx"_s).status, 302);
    for (const QByteArray &cookie : std::as_const(session))
        QVERIFY(cookie.startsWith("VSID="));
    const QString pid = first.openPlayer(1, 1);
    studyFor(*platform, first, pid, 100);
    QVERIFY(ms(study(platform->state(), 1), u"unsavedMs"_s) > 0);

    QList<QByteArray> parts;
    for (const QString &name : std::as_const(cookies))
        parts << session.value(name);
    SimHttpClient stranger(*platform);
    bool reached = false;
    stranger.withCookies(parts.join("; "), [&] {
        if (call == "page"_L1) {
            reached = stranger.get(u"/Space/Default.aspx"_s).text.contains(u"<span id=\"lblPersonName\">"_s + a.name);
        } else if (call == "beat"_L1) {
            reached = stranger.beat(pid).contains(u"text"_s);
        } else if (call == "save"_L1) {
            reached = stranger.save(pid).contains(u"text"_s);
        } else if (call == "leave"_L1) {
            QCOMPARE(stranger.leave(pid), 204);
            reached = players(platform->state(), 0).isEmpty();
        } else {
            const auto login = stranger.loginDemo();
            reached = login.status == 302 && login.setCookie.startsWith("VSID=");
        }
    });
    QCOMPARE(reached, reachesA);

    const QJsonObject state = platform->state();
    const QJsonArray students = state[u"students"_s].toArray();
    const QJsonObject ofA = students[0][u"sessionCrossings"_s].toObject();
    const QJsonObject ofB = students[1][u"sessionCrossings"_s].toObject();
    QCOMPARE(ofA[u"mixedSessionRequests"_s].toInt(), mixed);
    QCOMPARE(ofB[u"mixedSessionRequests"_s].toInt(), mixed);
    QCOMPARE(ofA[u"foreignPlayerCalls"_s].toInt(), foreignCalls);
    QCOMPARE(ofA[u"foreignSessionLogins"_s].toInt(), foreignLogins);
    QCOMPARE(ofB[u"foreignPlayerCalls"_s].toInt(), 0);
    QCOMPARE(ofB[u"foreignSessionLogins"_s].toInt(), 0);
    const QJsonObject count = counters(state);
    QCOMPARE(count[u"mixedSessionRequests"_s].toInt(), mixed);
    QCOMPARE(count[u"foreignPlayerCalls"_s].toInt(), foreignCalls);
    QCOMPARE(count[u"foreignSessionLogins"_s].toInt(), foreignLogins);

    // Nothing of it ended B's session; A's time was credited only by A's own save, and A's player
    // is left as it was unless its page's beacon said it went.
    QVERIFY(students[1][u"loggedIn"_s].toBool());
    QCOMPARE(courseState(state, 1, 0)[u"credited"_s].toDouble() > 0, call == "save"_L1 && reachesA);
    QCOMPARE(ms(studentStudy(state, 1), u"openMs"_s), 0);
    const bool playerGone = call == "leave"_L1;
    QCOMPARE(first.beat(pid).contains(u"text"_s), !playerGone);
}

void TestSimPlatform::stateTellsWhenCountingBegan_data()
{
    QTest::addColumn<QString>("pause"); // what comes between two stretches of study
    QTest::addColumn<bool>("broken"); // whether counting stops there
    QTest::addColumn<double>("studySpeed"); // the moments are the platform's time whatever it is
    QTest::newRow("none") << u"none"_s << false << 1.0;
    QTest::newRow("another player takes over") << u"handover"_s << false << 1.0;
    QTest::newRow("the page hidden") << u"hidden"_s << true << 1.0;
    QTest::newRow("a stall, then a reload") << u"stall"_s << true << 1.0;
    QTest::newRow("a stall, then a reload, study clock 30 times faster") << u"stall"_s << true << 30.0;
    QTest::newRow("the page silent, then another") << u"silent"_s << true << 1.0;
}

void TestSimPlatform::stateTellsWhenCountingBegan()
{
    QFETCH(QString, pause);
    QFETCH(bool, broken);
    QFETCH(double, studySpeed);
    SimOptions options;
    options.chapterMinutes = 600;
    options.studySpeed = studySpeed;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    auto student = [&client] { return client.state()[u"students"_s].toArray()[0].toObject(); };
    auto now = [&platform] { return double(platform->clock().simMs()) / 1000; };
    QVERIFY(student()[u"lastCountedAt"_s].toDouble() < 0);
    QVERIFY(student()[u"countingSince"_s].toDouble() < 0);

    platform->advance(100);
    const double opened = now();
    QString pid = client.openPlayer(1, 1);
    QCOMPARE(players(client.state())[0].toObject()[u"openedAt"_s].toDouble(), opened);
    platform->advance(100); // loading: nothing counts before the first report
    const double began = now();
    studyFor(*platform, client, pid, 300);
    QCOMPARE(student()[u"countingSince"_s].toDouble(), began);
    QCOMPARE(student()[u"lastCountedAt"_s].toDouble(), now());

    const double stopped = now();
    if (pause == "handover"_L1) {
        const QString next = client.openPlayer(1, 1);
        for (int turn = 0; turn < 10; ++turn) {
            client.beat(pid);
            platform->advance(20);
            client.beat(next);
            platform->advance(20);
        }
        QCOMPARE(client.leave(pid), 204);
        pid = next;
    } else if (pause == "hidden"_L1) {
        studyFor(*platform, client, pid, 300, false);
    } else if (pause == "stall"_L1) {
        platform->stallOpenPlayers();
        studyFor(*platform, client, pid, 300);
    } else if (pause == "silent"_L1) {
        platform->advance(platform->state()[u"dropAfterMs"_s].toInteger() + 100);
        QVERIFY(players(client.state()).isEmpty());
    }
    if (broken) {
        QVERIFY(now() > stopped);
        QCOMPARE(student()[u"lastCountedAt"_s].toDouble(), stopped);
    }
    if (pause == "stall"_L1) {
        QCOMPARE(client.leave(pid), 204);
        pid = client.openPlayer(1, 1);
        client.beat(pid);
    } else if (pause == "silent"_L1) {
        pid = client.openPlayer(1, 1);
        client.beat(pid);
    }
    const double resumed = now();
    studyFor(*platform, client, pid, 300);
    QCOMPARE(student()[u"countingSince"_s].toDouble(), broken ? resumed : began);
    QCOMPARE(student()[u"lastCountedAt"_s].toDouble(), now());
}

void TestSimPlatform::lenInfoHold_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("holdText");
    QTest::newRow("请稍候") << false << u"请稍候..."_s;
    QTest::newRow("empty") << true << QString();
}

void TestSimPlatform::lenInfoHold()
{
    QFETCH(bool, empty);
    QFETCH(QString, holdText);
    SimOptions options;
    options.chapterMinutes = 10;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    // The hold has to be set before the player is opened, since it runs from the opening. The flag
    // chooses whether the frame stays blank during the hold or shows the waiting text.
    platform->setLenInfoHold(30, empty);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);

    // Not ready for thirty simulated seconds (0.3 s of the steady clock): every reading in the hold
    // shows the hold text only, and no time is counted; ready at its end.
    for (int at = 0; at < 300; at += 50) {
        // Readings are taken at 0, 50, 100, 150, 200 and 250 ms. The last advance then brings the
        // clock to 300 ms, where the reading after the loop must be ready: the hold's end already
        // belongs to the ready time.
        const QJsonObject held = client.beat(pid);
        QVERIFY2(!held[u"ready"_s].toBool(), qPrintable(QString::number(at)));
        QCOMPARE(held[u"text"_s].toString(), holdText);
        QCOMPARE(held[u"percent"_s].toInt(), 0);
        platform->advance(50);
    }
    const QJsonObject reading = client.beat(pid);
    QVERIFY(reading[u"ready"_s].toBool());
    QVERIFY(studiedSeconds(reading[u"text"_s].toString()) >= 0);
    QJsonObject ledger = study(client.state(), 1);
    QCOMPARE(ms(ledger, u"waitingMs"_s), 30000);
    const qint64 countedAtReady = ms(ledger, u"countedMs"_s);
    // Time counted so far must fit into what is left of the open time once the thirty seconds of
    // waiting are taken off. If any of the hold were credited when it ends, this would fail.
    QVERIFY(countedAtReady <= ms(ledger, u"openMs"_s) - 30000);

    studyFor(*platform, client, pid, 200);
    ledger = study(client.state(), 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QVERIFY(ms(ledger, u"countedMs"_s) > countedAtReady);
    QVERIFY(ms(ledger, u"countedMs"_s) <= ms(ledger, u"openMs"_s) - 30000);

    // Every player holds from its own opening: a reload waits again.
    const QString again = client.openPlayer(1, 1);
    const QJsonObject first = client.beat(again);
    QVERIFY(!first[u"ready"_s].toBool());
    QCOMPARE(first[u"text"_s].toString(), holdText);
    QCOMPARE(first[u"percent"_s].toInt(), 0);
    // The first player was never told to leave, so it is still open at index 0 and the new one
    // stands at index 1.
    QVERIFY(!players(client.state())[1].toObject()[u"ready"_s].toBool());
}

// Zero switches the timed stall off, and the test then stalls the open player itself after its
// first spell of study. Both ways must lead to the same lasting stop.
void TestSimPlatform::stallEndsOnlyWithAReload_data()
{
    QTest::addColumn<double>("stallAfter");
    QTest::newRow("after 30 simulated seconds") << 30.0;
    QTest::newRow("on demand") << 0.0;
}

void TestSimPlatform::stallEndsOnlyWithAReload()
{
    QFETCH(double, stallAfter);
    SimOptions options;
    options.chapterMinutes = 10;
    options.stallAfterSeconds = stallAfter;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);

    const QString pid = client.openPlayer(1, 1);
    // Fifty simulated seconds, so the timed row has already passed its limit of thirty when the
    // reading is taken. In the other row nothing has stalled yet, and the next step does it by
    // hand.
    studyFor(*platform, client, pid, 500);
    if (stallAfter == 0)
        platform->stallOpenPlayers();
    const QString stopped = client.beat(pid)[u"text"_s].toString();
    QVERIFY(studiedSeconds(stopped) > 0);
    if (stallAfter > 0)
        QVERIFY(studiedSeconds(stopped) <= stallAfter);
    QCOMPARE(studyFor(*platform, client, pid, 400)[u"text"_s].toString(), stopped);
    QCOMPARE(client.save(pid)[u"text"_s].toString(), stopped); // saving does not restart it
    QCOMPARE(studyFor(*platform, client, pid, 200)[u"text"_s].toString(), stopped);

    QJsonObject state = client.state();
    QCOMPARE(counters(state)[u"stalls"_s].toInt(), 1);
    const QJsonArray open = players(state);
    QCOMPARE(open.size(), 1);
    QVERIFY(open[0].toObject()[u"stalled"_s].toBool());
    const QJsonObject ledger = study(state, 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    // The two later spells alone make 600 ms, or 60000 simulated ms. The timed row stalled twenty
    // seconds before its first spell ended and comes to about 80000, so the check is a lower
    // bound.
    QVERIFY(ms(ledger, u"stalledMs"_s) >= 60000); // the 400 ms and the 200 ms after the stop

    // The reload: a new player goes on from what was saved.
    client.post(u"/Study/Leave.aspx?pid="_s + pid);
    const QString reloaded = client.openPlayer(1, 1);
    QCOMPARE(client.beat(reloaded)[u"text"_s].toString(), stopped);
    // The new player adds ten seconds to the saved reading. In the timed row that is 30 going to
    // 40, past the stall limit, so the limit must apply to each player's own time and not to the
    // chapter's reading.
    QCOMPARE(
        studiedSeconds(studyFor(*platform, client, reloaded, 100)[u"text"_s].toString()), studiedSeconds(stopped) + 10);
}

void TestSimPlatform::expiry_data()
{
    QTest::addColumn<double>("expireAfter");
    QTest::newRow("on demand") << 0.0;
    QTest::newRow("after a simulated minute") << 60.0;
}

void TestSimPlatform::expiry()
{
    QFETCH(double, expireAfter);
    SimOptions options;
    options.expireAfterSeconds = expireAfter;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    QVERIFY(!pid.isEmpty());

    if (expireAfter == 0) {
        platform->expireSessions();
    } else {
        // A simulated minute after the login: still logged in a moment before, out at it.
        platform->advance(599);
        QCOMPARE(client.get(u"/Study/CourseList.aspx"_s).status, 200);
        // 599 ms are 59.9 simulated seconds and this one makes it 60. The page fetched in between
        // must not prolong the session: the minute runs from the login, not from the latest
        // request.
        platform->advance(1);
    }

    for (const QString &page : {u"/Study/CourseList.aspx"_s, u"/Space/Default.aspx"_s,
                               u"/Study/Player.aspx?course=1&ware=1"_s}) {
        const auto answer = client.get(page);
        QCOMPARE(answer.status, 302);
        QCOMPARE(answer.location, QByteArray("/Space/Login.aspx?timeout=1"));
    }
    // A player's report gets no redirect but a JSON answer with an expired flag and the login
    // address, so the page's script can tell what happened and where to go.
    const QJsonObject beat = client.beat(pid);
    QVERIFY(beat[u"expired"_s].toBool());
    QVERIFY(beat[u"login"_s].toString().startsWith(u"/Space/Login.aspx"_s));
    QVERIFY(client.get(u"/Space/Login.aspx?timeout=1"_s).text.contains(u"登录已超时"_s));

    QJsonObject state = client.state();
    // One session ended, so the count is 1 although four requests have been turned away since. It
    // counts sessions that expired, not refusals.
    QCOMPARE(counters(state)[u"expiries"_s].toInt(), 1);
    QVERIFY(!state[u"students"_s].toArray()[0].toObject()[u"loggedIn"_s].toBool());

    QCOMPARE(client.loginDemo().status, 302);
    QCOMPARE(client.get(u"/Study/CourseList.aspx"_s).status, 200);
}

// Two separate alerts: one comes with the answer to a save, the other is raised inside the click.
// The second also needs sync=1 in the request, and a save made at the chapter's end raises
// neither, even with both options on.
void TestSimPlatform::alertOnSave_data()
{
    QTest::addColumn<bool>("afterClick");   // alert-on-save
    QTest::addColumn<bool>("inClick");      // alert-in-save-click
    QTest::addColumn<QString>("request");   // how the player asked for the save
    QTest::addColumn<QString>("alert");     // raised when the answer comes
    QTest::addColumn<QString>("clickAlert"); // raised inside the click

    const QString after = u"学习进度保存成功！"_s;
    const QString inside = u"已保存学习进度。"_s;
    QTest::newRow("off") << false << false << QString() << QString() << QString();
    QTest::newRow("on") << true << false << QString() << after << QString();
    QTest::newRow("in the click") << false << true << u"&by=button&sync=1"_s << QString() << inside;
    QTest::newRow("in the click, saved outside it") << false << true << u"&by=button"_s << QString() << QString();
    QTest::newRow("both") << true << true << u"&by=button&sync=1"_s << after << inside;
    QTest::newRow("the player's own save") << true << true << u"&by=chapter-end&sync=1"_s << QString() << QString();
}

void TestSimPlatform::alertOnSave()
{
    QFETCH(bool, afterClick);
    QFETCH(bool, inClick);
    QFETCH(QString, request);
    QFETCH(QString, alert);
    QFETCH(QString, clickAlert);
    auto platform = startPlatform();
    QVERIFY(platform);
    platform->setAlertOnSave(afterClick);
    platform->setAlertInSaveClick(inClick);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    client.beat(pid);

    const QJsonObject saved = client.save(pid, request);
    QVERIFY(saved.contains(u"text"_s));
    // An absent key reads as an empty string, so an expected empty text means that the answer
    // carries no alert. The counters below must agree and count 1 only for the kind that was
    // raised.
    QCOMPARE(saved[u"alert"_s].toString(), alert);
    QCOMPARE(saved[u"clickAlert"_s].toString(), clickAlert);
    const QJsonObject state = client.state();
    QCOMPARE(counters(state)[u"alertsRaised"_s].toInt(), alert.isEmpty() ? 0 : 1);
    QCOMPARE(counters(state)[u"clickAlertsRaised"_s].toInt(), clickAlert.isEmpty() ? 0 : 1);
}

void TestSimPlatform::slowPagesDoNotHoldUpTheServer()
{
    auto platform = startPlatform();
    QVERIFY(platform);
    // Unlike the study clock, this delay passes in real time, so the test really waits: 100000
    // simulated ms at a hundred times the speed are 1000 real ms.
    platform->setSlowPages(100000); // one real second at speed 100
    SimHttpClient client(*platform);

    QElapsedTimer timer;
    timer.start();
    // Started without waiting for the answer, so the slow page is still pending while the state is
    // fetched. If the delay blocked the server, the state would arrive only after the slow page
    // had finished.
    QNetworkReply *slow = client.start(u"/Space/Login.aspx"_s);
    const auto state = client.get(u"/__sim/state"_s);
    QCOMPARE(state.status, 200);
    QVERIFY(!slow->isFinished());
    const auto page = SimHttpClient::finish(slow);
    // The bound is a little under the nominal second to leave room for timer granularity. The same
    // 990 ms serves below as the upper bound for a page that is no longer slowed.
    QVERIFY2(timer.elapsed() >= 990, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(page.status, 200);
    QVERIFY(page.text.contains(u"tbx_UserID"_s));
    QCOMPARE(counters(client.state())[u"slowResponses"_s].toInt(), 1);

    platform->setSlowPages(0);
    timer.restart();
    QCOMPARE(client.get(u"/Space/Login.aspx"_s).status, 200);
    QVERIFY(timer.elapsed() < 990);
}

// In struck, 1 is an opening the fault hit and 0 one it spared. 11000 1 reads: two of five
// openings hit, then the option set again and the next opening hit once more. A times value of 0
// means no limit.
void TestSimPlatform::failingPagesStrikeTheFirstOpenings_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("struck"); // of five openings, then of one after switching again

    QTest::newRow("player hang, once") << u"player-hang"_s << 1 << u"10000 1"_s;
    QTest::newRow("player hang, twice") << u"player-hang"_s << 2 << u"11000 1"_s;
    QTest::newRow("player hang, every time") << u"player-hang"_s << 0 << u"11111 1"_s;
    QTest::newRow("player close, once") << u"player-close"_s << 1 << u"10000 1"_s;
    QTest::newRow("player close, every time") << u"player-close"_s << 0 << u"11111 1"_s;
    QTest::newRow("course list hang, twice") << u"course-list-hang"_s << 2 << u"11000 1"_s;
}

// Opens the page again and again and turns each opening into one character, so that a whole
// history is compared as one string and a failure shows at once which opening went wrong.
void TestSimPlatform::failingPagesStrikeTheFirstOpenings()
{
    QFETCH(QString, option);
    QFETCH(int, times);
    QFETCH(QString, struck);
    auto platform = startPlatform();
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const bool courseList = option == "course-list-hang"_L1;
    auto openOnce = [&]() -> QChar {
        const QString page = client.get(courseList ? u"/Study/CourseList.aspx"_s
                                                   : u"/Study/Player.aspx?course=1&ware=1"_s).text;
        // The course list carries no delay value to read, so a hanging page is told by the endless
        // loop in its script.
        if (courseList)
            return page.contains(u"for (;;)"_s) ? u'1' : u'0';
        const QString key = option == "player-hang"_L1 ? u"hangAfterMs: "_s : u"closeAfterMs: "_s;
        const qsizetype at = page.indexOf(key);
        // A question mark matches neither digit in struck, so a page without the key, or with a
        // value that is neither of the two known ones, fails the comparison instead of passing as
        // not hit.
        if (at < 0)
            return u'?';
        // Twelve simulated seconds at a hundred times the speed: 120 real milliseconds.
        const QString value = page.mid(at + key.size(), 3);
        // Three characters are cut out after the key: 120 when the fault is armed, and a text
        // beginning with -1 when it is off. Changing the 12 seconds or the speed changes the
        // number expected here.
        return value == "120"_L1 ? u'1' : value.startsWith("-1"_L1) ? u'0' : u'?';
    };

    QString seen;
    QVERIFY(platform->setOption(option, u"12"_s));
    QVERIFY(platform->setOption(option + u"-times"_s, QString::number(times)));
    for (int i = 0; i < 5; ++i)
        seen += openOnce();
    // Switched on again, it counts its openings afresh.
    QVERIFY(platform->setOption(option, u"12"_s));
    seen += u' ';
    seen += openOnce();
    QCOMPARE(seen, struck);
    // The counter goes on across the second switching-on, while the allowance starts afresh. For
    // 11000 1 it must therefore stand at 3, the number of ones in the whole string.
    const QString counter = option == "player-hang"_L1 ? u"playerHangs"_s
        : option == "player-close"_L1                  ? u"playersClosed"_s
                                                       : u"courseListHangs"_s;
    if (option != "player-close"_L1) // a player is counted as closed when the platform has ended it
        QCOMPARE(counters(client.state())[counter].toInt(), int(seen.count(u'1')));
}

// Walks a player up to the platform's closing time and over it, checks that the end is booked as a
// close and not as a drop, and then shows that a new opening is untouched by the old one's end.
void TestSimPlatform::platformClosesAPlayer()
{
    SimOptions options;
    options.chapterMinutes = 10;
    options.playerCloseSeconds = 60; // 0.6 s of the steady clock
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    QVERIFY(!pid.isEmpty());

    const int studied = studiedSeconds(studyFor(*platform, client, pid, 300)[u"text"_s].toString());
    QCOMPARE(studied, 30);
    QVERIFY(courseState(client.state(), 1)[u"unsaved"_s].toDouble() > 0);
    // Open up to a moment before its closing; from then on the page is refused whatever it does,
    // and what it had not saved is gone.
    platform->advance(299);
    QVERIFY(!client.beat(pid)[u"closed"_s].toBool());
    // 300 ms of study and 299 of silence make 599; this one reaches 600, which is sixty simulated
    // seconds. The limit itself already counts as closed.
    platform->advance(1);
    QVERIFY(client.beat(pid)[u"closed"_s].toBool());
    QVERIFY(client.save(pid)[u"closed"_s].toBool());
    QJsonObject state = client.state();
    QCOMPARE(courseState(state, 1)[u"credited"_s].toDouble(), 0.0);
    QCOMPARE(courseState(state, 1)[u"unsaved"_s].toDouble(), 0.0);
    QVERIFY(players(state).isEmpty());
    QCOMPARE(counters(state)[u"playersClosed"_s].toInt(), 1);
    QCOMPARE(counters(state)[u"playersDropped"_s].toInt(), 0);
    QCOMPARE(counters(state)[u"progressLost"_s].toInt(), 1);
    QVERIFY(ms(study(state, 1), u"lostMs"_s) >= studied * 1000);
    QVERIFY2(ledgerProblem(study(state, 1)).isEmpty(), qPrintable(ledgerProblem(study(state, 1))));
    // Its leaving afterwards changes nothing.
    QCOMPARE(client.leave(pid), 204);
    // The loss was booked when the platform closed the player. A late leave for the same pid is
    // still answered with 204 but must not book it a second time.
    QCOMPARE(counters(client.state())[u"progressLost"_s].toInt(), 1);

    // The same player opened again is a new one and earns as usual.
    const QString again = client.openPlayer(1, 1);
    QVERIFY(!again.isEmpty() && again != pid);
    studyFor(*platform, client, again, 200);
    // Asks whether done is present as a truth value, not whether it is true: twenty seconds of a
    // ten-minute chapter cannot finish it. The new player stays well below its own sixty-second
    // limit.
    QVERIFY(client.save(again)[u"done"_s].isBool());
    QVERIFY(courseState(client.state(), 1)[u"credited"_s].toDouble() > 0);
    QCOMPARE(counters(client.state())[u"playersClosed"_s].toInt(), 1);
}

// Course 2 is refused from the start and course 1 only later, so one run covers both a course that
// never gets credit and one that loses it while its player is open and keeps what it had.
void TestSimPlatform::uncreditedSaves()
{
    SimOptions options;
    options.courses = 2;
    options.chapters = 2;
    options.chapterMinutes = 1; // 0.6 s of the steady clock
    options.uncreditedCourse = 2;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);

    // The course that is not credited: the clock goes on past its saves, up to the chapter's end.
    const QString pid = client.openPlayer(2, 1);
    const int before = studiedSeconds(studyFor(*platform, client, pid, 250)[u"text"_s].toString());
    QVERIFY(before > 0);
    const QJsonObject saved = client.save(pid);
    QVERIFY(studiedSeconds(saved[u"text"_s].toString()) >= before);
    QCOMPARE(courseState(client.state(), 2)[u"credited"_s].toDouble(), 0.0);
    // 25 simulated seconds were studied before the refused save and up to 70 more follow, but the
    // chapter holds 60, so the clock stops at 0:01:00. That it gets there shows a refused save
    // does not set the reading back.
    const QJsonObject end = studyFor(*platform, client, pid, 700);
    QCOMPARE(end[u"text"_s].toString(), u"0:01:00/0:01:00"_s);
    QVERIFY(end[u"full"_s].toBool());
    // The player's own save at the chapter's end is refused as well: the chapter does not end.
    QVERIFY(!client.save(pid, u"&by=chapter-end"_s)[u"done"_s].toBool());
    QVERIFY(!studyFor(*platform, client, pid, 200)[u"done"_s].toBool());
    QJsonObject state = client.state();
    QCOMPARE(courseState(state, 2)[u"credited"_s].toDouble(), 0.0);
    QCOMPARE(courseState(state, 2)[u"progress"_s].toString(), u"0%"_s);
    QCOMPARE(counters(state)[u"uncreditedSaves"_s].toInt(), 2);
    QCOMPARE(counters(state)[u"chaptersCompleted"_s].toInt(), 0);
    // The player is still open here, yet everything is booked as lost: 25000 ms by the first
    // refused save and the remaining 35000 by the second. A refusal therefore books the loss at
    // once, not when the player goes.
    QCOMPARE(ms(study(state, 2), u"countedMs"_s), 60000);
    QCOMPARE(ms(study(state, 2), u"lostMs"_s), 60000);
    QVERIFY2(ledgerProblem(study(state, 2)).isEmpty(), qPrintable(ledgerProblem(study(state, 2))));
    QCOMPARE(client.leave(pid), 204);

    // The other course is credited as usual...
    const QString first = client.openPlayer(1, 1);
    studyFor(*platform, client, first, 200);
    client.save(first);
    const double credited = courseState(client.state(), 1)[u"credited"_s].toDouble();
    QVERIFY(credited > 0);
    // ...until every course is refused from now on.
    platform->setUncredited(double(platform->clock().simMs()) / 1000.0, 0);
    studyFor(*platform, client, first, 200);
    client.save(first);
    // Equality with the earlier figure checks two things: the refused save adds nothing, and what
    // was credited before the refusal began is not taken back.
    QCOMPARE(courseState(client.state(), 1)[u"credited"_s].toDouble(), credited);
    QCOMPARE(counters(client.state())[u"uncreditedSaves"_s].toInt(), 3);
}

void TestSimPlatform::studyClockRunsAtTheStudySpeed_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("as fast as the platform") << 1.0;
    QTest::newRow("ten times as fast") << 10.0;
    QTest::newRow("sixty times as fast") << 60.0;
}

// A counting player's clock, what its save credits and every part of the books run at the study
// speed, while the session keeps the platform's time: it ends at the same moment at every speed.
void TestSimPlatform::studyClockRunsAtTheStudySpeed()
{
    QFETCH(double, factor);
    SimOptions options;
    options.chapterMinutes = 60;
    options.studySpeed = factor;
    options.expireAfterSeconds = 50; // of the platform's time: half a second of the steady clock
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);
    QCOMPARE(client.loginDemo().status, 302);
    const QString pid = client.openPlayer(1, 1);
    QVERIFY(!pid.isEmpty());

    // Thirty seconds of the platform's time in view, then ten behind another window.
    const QJsonObject reading = studyFor(*platform, client, pid, 300);
    QCOMPARE(studiedSeconds(reading[u"text"_s].toString()), qRound(30 * factor));
    studyFor(*platform, client, pid, 100, false);
    QJsonObject state = client.state();
    QCOMPARE(state[u"studySpeed"_s].toDouble(), factor);
    QCOMPARE(state[u"simSeconds"_s].toDouble(), 40.0);
    QCOMPARE(state[u"studySeconds"_s].toDouble(), 40.0 * factor);

    const QJsonObject saved = client.save(pid);
    QCOMPARE(studiedSeconds(saved[u"text"_s].toString()), qRound(30 * factor));
    state = client.state();
    const QJsonObject course = courseState(state, 1);
    QCOMPARE(course[u"credited"_s].toDouble(), 30 * factor);
    QCOMPARE(course[u"unsaved"_s].toDouble(), 0.0);
    const QJsonObject ledger = study(state, 1);
    QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
    QCOMPARE(ms(ledger, u"countedMs"_s), qRound64(30000 * factor));
    QCOMPARE(ms(ledger, u"savedMs"_s), qRound64(30000 * factor));
    QCOMPARE(ms(ledger, u"hiddenMs"_s), qRound64(10000 * factor));
    QCOMPARE(ms(ledger, u"openMs"_s), qRound64(40000 * factor));
    const QJsonObject books = course[u"books"_s].toObject();
    QCOMPARE(books[u"playedMinutes"_s].toDouble(), 0.5 * factor);
    QCOMPARE(books[u"creditedMinutes"_s].toDouble(), course[u"credited"_s].toDouble() / 60.0);
    QCOMPARE(books[u"lostMinutes"_s].toDouble(), 0.0);

    // The session is the platform's: open up to fifty seconds of its time after the login.
    platform->advance(99);
    QVERIFY(!client.beat(pid)[u"expired"_s].toBool());
    platform->advance(1);
    QVERIFY(client.beat(pid)[u"expired"_s].toBool());
}

void TestSimPlatform::networkFaults_data()
{
    // The fault is switched on through the control port for one real second (of the manual
    // clock). Each request is one for /Space/Login.aspx on a connection of its own, but for the
    // first, which goes on a keep-alive connection opened before the fault.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("host"); // net-host; empty: every connection
    QTest::addColumn<QString>("idle"); // what the keep-alive connection meets as the fault begins
    QTest::addColumn<QString>("open"); // its next request for the faulted host
    QTest::addColumn<QString>("fresh"); // a new connection's request for it
    QTest::addColumn<QString>("other"); // a new connection's request for another host
    QTest::addColumn<QString>("loopback"); // one for 127.0.0.1, as control clients ask
    QTest::addColumn<int>("struck"); // connections the fault books as refused, reset or held

    const QString host = u"www.varnelle.cn.localhost"_s;
    const QString no = u"no answer"_s;
    const QString ok = u"answered"_s;
    const QString reset = u"reset"_s;
    const QString refused = u"refused"_s;
    // Refused: the open connection is reset as the port closes; the attempts after it never
    // reach the platform.
    QTest::newRow("refuse, every connection")
        << u"net-refuse"_s << QString() << reset << reset << refused << refused << refused << 1;
    // For one host the port stays open and the open connections are left be: the requests for the
    // host are reset once they have been read.
    QTest::newRow("refuse, one host") << u"net-refuse"_s << host << no << reset << reset << ok << ok << 2;
    QTest::newRow("reset, every connection")
        << u"net-reset"_s << QString() << reset << reset << reset << reset << reset << 4;
    QTest::newRow("reset, one host") << u"net-reset"_s << host << no << reset << reset << ok << ok << 2;
    QTest::newRow("hold, every connection") << u"net-hold"_s << QString() << no << no << no << no << no << 4;
    QTest::newRow("hold, one host, in capitals") << u"net-hold"_s << host.toUpper() << no << no << no << ok << ok << 2;
}

// A network fault strikes as it says for its seconds, the control port answers throughout, the
// fault ends by itself and the port serves again; held connections stay held until their clients
// give up, also after the fault.
void TestSimPlatform::networkFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, host);
    QFETCH(QString, idle);
    QFETCH(QString, open);
    QFETCH(QString, fresh);
    QFETCH(QString, other);
    QFETCH(QString, loopback);
    QFETCH(int, struck);
    auto platform = startPlatform();
    QVERIFY(platform);
    SimHttpClient control(*platform, SimHttpClient::Front::Control);
    const QByteArray path = "/Space/Login.aspx";
    const QByteArray faulted = "www.varnelle.cn.localhost:" + QByteArray::number(platform->port());
    const QByteArray another = "other.varnelle.cn.localhost:" + QByteArray::number(platform->port());
    const QByteArray loopbackHost = "127.0.0.1:" + QByteArray::number(platform->port());
    const QString kind = fault.mid(4);
    const QString counter = kind == "refuse"_L1 ? u"refused"_s : kind == "reset"_L1 ? u"reset"_s : u"held"_s;
    // Connections a client keeps open until it gives up.
    std::vector<std::unique_ptr<SimNetProbe>> clients;
    // One request on a new connection; "no answer" is waited for a short while only.
    auto request = [&](const QHostAddress &address, const QByteArray &hostHeader, const QString &expected) {
        clients.push_back(std::make_unique<SimNetProbe>());
        SimNetProbe &client = *clients.back();
        const QString connected = client.connectTo(address, platform->port());
        if (connected != "connected"_L1)
            return connected;
        return client.ask(hostHeader, path, expected == "no answer"_L1 ? 300 : 5000);
    };
    auto network = [&]() { return control.state()[u"network"_s].toObject(); };

    // Both loopback sockets of the port go through the fault, where the machine has ::1. This
    // connection is closed before the next one asks, so the platform has seen it go by then.
    const bool v6 = request(QHostAddress::LocalHostIPv6, faulted, u"answered"_s) == "answered"_L1;
    clients.clear();
    SimNetProbe keptOpen;
    QCOMPARE(keptOpen.connectTo(QHostAddress::LocalHost, platform->port()), u"connected"_s);
    QCOMPARE(keptOpen.ask(faulted, path), u"answered"_s);

    QSignalSpy ended(platform.get(), &SimPlatform::networkFaultEnded);
    QString switches = u"/__sim/control?"_s + fault + u"=1"_s;
    if (!host.isEmpty())
        switches += u"&net-host="_s + host;
    const SimHttpClient::Reply switched = control.get(switches);
    QCOMPARE(switched.status, 200);
    // A fault for every connection takes the open ones as it begins; one for a host cannot tell
    // theirs before they ask.
    QCOMPARE(switched.json()[u"network"_s].toObject()[counter].toInt(), host.isEmpty() ? 1 : 0);
    QCOMPARE(keptOpen.listen(idle == "no answer"_L1 ? 200 : 5000), idle);

    QCOMPARE(keptOpen.ask(faulted, path, open == "no answer"_L1 ? 300 : 5000), open);
    QCOMPARE(request(QHostAddress::LocalHost, faulted, fresh), fresh);
    QCOMPARE(request(QHostAddress::LocalHost, another, other), other);
    QCOMPARE(request(QHostAddress::LocalHost, loopbackHost, loopback), loopback);
    if (v6 && fresh == "refused"_L1)
        QCOMPARE(request(QHostAddress::LocalHostIPv6, faulted, fresh), fresh);

    // The control port answers meanwhile, and tells the fault and what it struck.
    QJsonObject during = network();
    QCOMPARE(during[u"fault"_s].toString(), kind);
    QCOMPARE(during[u"host"_s].toString(), host.toLower());
    QCOMPARE(during[u"msLeft"_s].toInt(), 1000);
    for (const QString &key : {u"refused"_s, u"reset"_s, u"held"_s})
        QVERIFY2(during[key].toInt() == (key == counter ? struck : 0), qPrintable(key));
    QCOMPARE(during[u"heldOpen"_s].toInt(), kind == "hold"_L1 ? struck : 0);

    // On up to its last millisecond; then it ends by itself, when its timer looks.
    platform->advance(999);
    QCOMPARE(network()[u"msLeft"_s].toInt(), 1);
    QCOMPARE(network()[u"fault"_s].toString(), kind);
    QCOMPARE(ended.size(), 0);
    platform->advance(1);
    QVERIFY(ended.wait(5000));
    QCOMPARE(request(QHostAddress::LocalHost, faulted, u"answered"_s), u"answered"_s);
    QCOMPARE(clients.back()->status(), 200);
    if (v6)
        QCOMPARE(request(QHostAddress::LocalHostIPv6, faulted, u"answered"_s), u"answered"_s);
    const QJsonObject after = network();
    QCOMPARE(after[u"fault"_s].toString(), QString());
    QCOMPARE(after[u"msLeft"_s].toInt(), 0);
    QCOMPARE(after[counter].toInt(), struck);

    if (kind != "hold"_L1)
        return;
    // What the fault held stays held after it, without an answer and without being closed...
    QCOMPARE(keptOpen.listen(200), u"no answer"_s);
    QCOMPARE(after[u"heldOpen"_s].toInt(), struck);
    // ...until the clients give up.
    keptOpen.close();
    clients.clear();
    QTRY_COMPARE_WITH_TIMEOUT(network()[u"heldOpen"_s].toInt(), 0, 5000);
}

// On the system's steady clock, a fault of the command line strikes from the start and ends after
// its real second, and the port listens again where it listened.
void TestSimPlatform::networkFaultEndsOnRealTime()
{
    QString error;
    const SimOptions options = SimOptions::fromArguments({u"varnelle-sim"_s, u"--net-refuse"_s, u"1"_s}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QElapsedTimer elapsed;
    elapsed.start();
    SimPlatform platform(options);
    QSignalSpy ended(&platform, &SimPlatform::networkFaultEnded);
    QVERIFY(platform.start());
    SimNetProbe client;
    QCOMPARE(client.connectTo(QHostAddress::LocalHost, platform.port()), u"refused"_s);
    QCOMPARE(
        SimHttpClient(platform, SimHttpClient::Front::Control).state()[u"network"_s].toObject()[u"fault"_s].toString(),
        u"refuse"_s);

    QVERIFY(ended.wait(5000));
    QVERIFY2(elapsed.elapsed() >= 990, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(client.connectTo(QHostAddress::LocalHost, platform.port()), u"connected"_s);
    QCOMPARE(client.ask("www.varnelle.cn.localhost", "/Space/Login.aspx"), u"answered"_s);
    QCOMPARE(client.status(), 200);
}

void TestSimPlatform::stateViewAndControl()
{
    SimOptions options;
    options.courses = 2;
    options.chapters = 3;
    options.chapterMinutes = 20;
    auto platform = startPlatform(options);
    QVERIFY(platform);
    SimHttpClient client(*platform);

    const QJsonObject state = client.state();
    QCOMPARE(state[u"baseUrl"_s].toString(),
             u"http://www.varnelle.cn.localhost:%1/"_s.arg(platform->port()));
    QCOMPARE(state[u"speed"_s].toDouble(), 100.0);
    QCOMPARE(state[u"controlPort"_s].toInt(), int(platform->controlPort()));
    QVERIFY(platform->controlPort() != 0 && platform->controlPort() != platform->port());
    const QJsonObject network = state[u"network"_s].toObject();
    QCOMPARE(network[u"fault"_s].toString(), QString());
    for (const QString &key : {u"msLeft"_s, u"refused"_s, u"reset"_s, u"held"_s, u"heldOpen"_s})
        QVERIFY2(network[key].isDouble() && network[key].toInt() == 0, qPrintable(key));
    // The control port serves the state view and the switches, and nothing of the site.
    SimHttpClient control(*platform, SimHttpClient::Front::Control);
    QCOMPARE(control.state()[u"port"_s].toInt(), int(platform->port()));
    QCOMPARE(control.get(u"/Space/Login.aspx"_s).status, 404);
    QCOMPARE(control.get(u"/"_s).status, 404);
    for (const QString &key : {u"logins"_s, u"failedLogins"_s, u"saves"_s, u"alertsRaised"_s,
                              u"confirmsRaised"_s, u"leaveQuestions"_s, u"stalls"_s, u"expiries"_s,
                              u"slowResponses"_s, u"progressLost"_s, u"chaptersCompleted"_s,
                              u"chapterEndSaves"_s, u"clickAlertsRaised"_s, u"chapterEndConfirms"_s,
                              u"playersDropped"_s, u"lostSeconds"_s, u"playerHangs"_s, u"courseListHangs"_s,
                              u"playersClosed"_s, u"uncreditedSaves"_s})
        QVERIFY2(counters(state)[key].isDouble(), qPrintable(key));
    QVERIFY(state[u"beatMs"_s].toInt() > 0);
    QVERIFY(state[u"dropAfterMs"_s].toInt() > state[u"beatMs"_s].toInt());
    for (const QJsonObject &ledger : {study(state, 1), study(state, 2), studentStudy(state)}) {
        QVERIFY2(ledgerProblem(ledger).isEmpty(), qPrintable(ledgerProblem(ledger)));
        QCOMPARE(ms(ledger, u"openMs"_s), 0);
    }
    const QJsonObject student = state[u"students"_s].toArray()[0].toObject();
    QCOMPARE(student[u"name"_s].toString(), u"王小明"_s);
    QCOMPARE(student[u"courses"_s].toArray().size(), 2);
    const QJsonObject course = courseState(state, 2);
    QVERIFY(!course[u"name"_s].toString().isEmpty());
    QCOMPARE(course[u"required"_s].toDouble(), 3 * 20 * 60.0);
    QCOMPARE(course[u"chapters"_s].toArray().size(), 3);
    QCOMPARE(course[u"progress"_s].toString(), u"0%"_s);

    const auto changed = client.get(u"/__sim/control?alert-on-save=1&stall-after=15&action=expire"_s);
    QCOMPARE(changed.status, 200);
    const QJsonObject faults = changed.json()[u"faults"_s].toObject();
    QVERIFY(faults[u"alertOnSave"_s].toBool());
    QCOMPARE(faults[u"stallAfter"_s].toDouble(), 15.0);
    QVERIFY(platform->options().alertOnSave);

    const QJsonObject player = client.get(u"/__sim/control?missing-player-element=btnClose&len-info-hold=5"
                                          "&len-info-hold-text=empty&player-without-frame&next-box-unstyled=1"
                                          "&alert-in-save-click=on&confirm-at-chapter-end=yes&player-hang=30"
                                          "&player-hang-times=2&course-list-hang=4&player-close=50&player-close-times=0"
                                          "&uncredited-after=100&uncredited-course=2"_s)
                                   .json()[u"faults"_s]
                                   .toObject();
    QCOMPARE(player[u"playerHang"_s].toDouble(), 30.0);
    QCOMPARE(player[u"playerHangTimes"_s].toInt(), 2);
    QCOMPARE(player[u"courseListHang"_s].toDouble(), 4.0);
    QCOMPARE(player[u"courseListHangTimes"_s].toInt(), 1);
    QCOMPARE(player[u"playerClose"_s].toDouble(), 50.0);
    QCOMPARE(player[u"playerCloseTimes"_s].toInt(), 0);
    QCOMPARE(player[u"uncreditedAfter"_s].toDouble(), 100.0);
    QCOMPARE(player[u"uncreditedCourse"_s].toInt(), 2);
    QCOMPARE(player[u"missingPlayerElement"_s].toString(), u"btnClose"_s);
    QCOMPARE(player[u"lenInfoHold"_s].toDouble(), 5.0);
    QCOMPARE(player[u"lenInfoHoldText"_s].toString(), u"empty"_s);
    for (const QString &key : {u"playerWithoutFrame"_s, u"nextBoxUnstyled"_s, u"alertInSaveClick"_s,
                              u"confirmAtChapterEnd"_s})
        QVERIFY2(player[key].toBool(), qPrintable(key));

    const auto refused = client.get(u"/__sim/control?speed=3&action=explode"_s);
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.json()[u"errors"_s].toArray().size(), 2);
    QCOMPARE(platform->clock().speed(), 100.0);

    // Network faults through the control port: one at a time, a host that is no loopback literal,
    // and none of the start-only options.
    const auto two = control.get(u"/__sim/control?net-reset=5&net-hold=5"_s);
    QCOMPARE(two.status, 400);
    QCOMPARE(two.json()[u"network"_s].toObject()[u"fault"_s].toString(), QString());
    QCOMPARE(control.get(u"/__sim/control?net-host=127.0.0.1"_s).status, 400);
    QCOMPARE(control.get(u"/__sim/control?study-speed=2"_s).status, 400);
    QCOMPARE(control.get(u"/__sim/control?control-port=1"_s).status, 400);
    const QJsonObject held = control.get(u"/__sim/control?net-hold=5&net-host=Other.Localhost"_s).json();
    QCOMPARE(held[u"network"_s].toObject()[u"fault"_s].toString(), u"hold"_s);
    QCOMPARE(held[u"network"_s].toObject()[u"host"_s].toString(), u"other.localhost"_s);
    QCOMPARE(held[u"network"_s].toObject()[u"msLeft"_s].toInt(), 5000);
    // A new fault replaces the one on; 0 of another kind leaves it, 0 of its own ends it.
    QCOMPARE(control.get(u"/__sim/control?net-reset=3"_s).json()[u"network"_s].toObject()[u"fault"_s].toString(),
        u"reset"_s);
    QCOMPARE(
        control.get(u"/__sim/control?net-hold=0"_s).json()[u"network"_s].toObject()[u"fault"_s].toString(), u"reset"_s);
    QCOMPARE(
        control.get(u"/__sim/control?net-reset=0"_s).json()[u"network"_s].toObject()[u"fault"_s].toString(), QString());
}

// The guiless main runs on a QCoreApplication, so the tests need no display. The moc include after
// it is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestSimPlatform)
#include "tst_simplatform.moc"
