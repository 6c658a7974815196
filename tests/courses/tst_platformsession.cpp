// The platform session's logout, on a fake study window over real pages: the platform's own logout
// link on the page shown, else on the student's own page behind the login address, else the site's
// cookies forgotten; a logout link that leaves the session as it was counts as none; a student
// no longer stored is logged out from the page shown only; nothing more is loaded once whoever
// asked has been called off.

#include "CourseFixture.h"
#include "TempAppFolder.h"
#include "WindowTestMain.h"
#include "base/Settings.h"
#include "courses/PlatformSession.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QSignalSpy>

#include <algorithm>

// A page that arrives in tab page 0 during the logout's wait at point.
struct Arrival {
    WaitPoint point;
    QString path;
};
using Arrivals = QList<Arrival>;
Q_DECLARE_METATYPE(Arrivals)

class TestPlatformSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logsOut_data();
    void logsOut();
    void calledOffDuringTheLogout();
};

namespace {

const QString kName = QStringLiteral("张三");
const QString kLogin = QStringLiteral("/login.html");
const QString kLogout = QStringLiteral("/logout.html");
const QString kSpace = QStringLiteral("/space.html");
const QString kList = QStringLiteral("/list.html");

const QString kForm
    = QStringLiteral("<!DOCTYPE html><title>学员登录</title><form method=\"post\" action=\"/space.html\">"
                     "<input id=\"tbx_UserID\" name=\"tbx_UserID\">"
                     "<input type=\"password\" id=\"tbx_Password\" name=\"tbx_Password\">"
                     "<input type=\"submit\" id=\"btn_Login\" value=\"登 录\"></form>");

QString ownPage(bool withLogout)
{
    return QStringLiteral(
               "<!DOCTYPE html><title>个人空间</title><a href=\"#top\">退出</a><a href=\"/home.html\">首页</a>")
        + (withLogout ? QStringLiteral("<a href=\"/logout.html\">[退出]</a>") : QString());
}

// The session over the course pages, with the student stored for a login address on the same
// server. The login address shows the student's own page while they are logged in, and the login
// form once the platform has ended the session, as the cookies forgotten end it.
struct SessionFixture : CourseFixture {
    SessionFixture(bool ownPageLogout, bool stored)
        : CourseFixture({{QStringLiteral("课程1"), QStringLiteral("30%")}})
        , vault(folder.keyFolder())
        , dbase(folder.path(), vault)
        , session(context, dbase, reader)
    {
        site.server.set(kSpace, ownPage(true));
        site.server.set(kLogin, ownPage(ownPageLogout));
        site.server.set(kLogout, QStringLiteral("<!DOCTYPE html><title>已退出</title>"));
        if (stored) {
            ok = ok
                && dbase.insertStudent({kName, site.url(kLogin).toString(), QStringLiteral("220102199001010011"),
                    QStringLiteral("pw"), 45});
        }
        session.setCookieClearing([this](const QString &domain) {
            cleared << domain;
            endSession();
        });
    }

    void endSession() { site.server.set(kLogin, kForm); }

    // Each of these pages arrives in tab page 0 during its wait; the platform ends the session when
    // the page of arrival endedAt has come.
    void arrive(const Arrivals &arrivals, int endedAt)
    {
        for (int k = 0; k < arrivals.size(); ++k) {
            arriveDuring(arrivals[k].point, arrivals[k].path, [this, k, endedAt] {
                locked << !window.buttonsEnabled();
                if (k == endedAt)
                    endSession();
            });
        }
    }

    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    PlatformSession session;
    QStringList cleared;
    QList<bool> locked;
};

} // namespace

void TestPlatformSession::logsOut_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ownPageLogout");
    QTest::addColumn<bool>("stored");
    // The pages that arrive in tab page 0, each during its wait, in the order the logout waits,
    // and the arrival after whose page the platform has ended the session (-1: the logout link
    // ends nothing).
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<int>("endedAt");
    QTest::addColumn<bool>("byPage");
    QTest::addColumn<int>("cookiesForgotten");

    const Arrival logout {WaitPoint::LogoutClicked, kLogout};
    const Arrival ownPage {WaitPoint::LogoutOwnPage, kLogin};
    const Arrival check {WaitPoint::LoggedOutCheck, kLogin};
    const Arrival withoutCookies {WaitPoint::LoginFormWithoutCookies, kLogin};
    QTest::newRow("logout on the page shown") << kSpace << false << true << Arrivals {logout, check} << 0 << true << 0;
    // The course table has no header of the site: the login address leads to the student's page.
    QTest::newRow("logout on the student's own page")
        << kList << true << true << Arrivals {ownPage, logout, check} << 1 << true << 0;
    QTest::newRow("no logout anywhere") << kList << false << true << Arrivals {ownPage, withoutCookies} << -1 << false
                                        << 1;
    QTest::newRow("a logout that leaves the session")
        << kSpace << false << true << Arrivals {logout, check, withoutCookies} << -1 << false << 1;
    QTest::newRow("student no longer stored, logout on the page shown")
        << kSpace << false << false << Arrivals {logout} << 0 << true << 0;
    QTest::newRow("student no longer stored, no logout shown")
        << kList << true << false << Arrivals {} << -1 << false << 1;
}

void TestPlatformSession::logsOut()
{
    QFETCH(QString, shown);
    QFETCH(bool, ownPageLogout);
    QFETCH(bool, stored);
    QFETCH(Arrivals, arrivals);
    QFETCH(int, endedAt);
    QFETCH(bool, byPage);
    QFETCH(int, cookiesForgotten);
    SessionFixture f(ownPageLogout, stored);
    QVERIFY(f.ok);
    if (shown != kList)
        QVERIFY(load(f.tab(0), f.site.url(shown)));
    f.arrive(arrivals, endedAt);

    QCOMPARE(f.session.logOut(kName), byPage);
    QCOMPARE(f.wait.waits().size(), arrivals.size());
    for (const std::chrono::milliseconds length : f.wait.waits())
        QCOMPARE(length, f.timings.courseOpenWait);
    QList<WaitPoint> points;
    for (const Arrival &arrival : std::as_const(arrivals))
        points << arrival.point;
    QCOMPARE(f.wait.points(), points);
    QCOMPARE(f.cleared, QStringList(cookiesForgotten, Settings::instance().platformDomain));
    QCOMPARE(f.site.server.requests(kLogout),
        int(std::count_if(arrivals.cbegin(), arrivals.cend(), [](const Arrival &a) { return a.path == kLogout; })));
    // Tab page 0 alone, in front, shows the last page asked for; the tool strips were locked
    // throughout and are free again.
    QCOMPARE(f.window.pageCount(), 1);
    QCOMPARE(f.window.activePage(), 0);
    QCOMPARE(f.tab(0)->url(), f.site.url(arrivals.isEmpty() ? shown : arrivals.last().path));
    QCOMPARE(f.locked, QList<bool>(arrivals.size(), true));
    QVERIFY(f.window.buttonsEnabled());
}

void TestPlatformSession::calledOffDuringTheLogout()
{
    SessionFixture f(true, true);
    QVERIFY(f.ok);
    bool goingOn = true;
    f.arriveDuring(WaitPoint::LogoutOwnPage, kLogin, [&] { goingOn = false; });
    QSignalSpy loads(f.tab(0)->page(), &QWebEnginePage::loadStarted);

    // The student's own page has the logout link, but whoever asked is gone by then.
    QVERIFY(!f.session.logOut(kName, [&] { return goingOn; }));
    QCOMPARE(f.wait.waits().size(), 1);
    QCOMPARE(f.site.server.requests(kLogout), 0);
    QVERIFY(loadMarker(f.tab(0), f.site.url(QStringLiteral("/home.html"))));
    QCOMPARE(loads.size(), 2);
    QVERIFY(f.window.buttonsEnabled());
}

VARNELLE_WINDOW_TEST_MAIN(TestPlatformSession)
#include "tst_platformsession.moc"
