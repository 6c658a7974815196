// The watch that tells the run at once when a page of either tab has landed on the login page:
// only while a run is on and a one-click login can be repeated, and for a login page of any kind.

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "LocalPages.h"
#include "ViewList.h"
#include "WindowTestMain.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "login/LoginPageWatch.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"

#include <QSignalSpy>

// Serves three small local pages and checks, row by row, whether the watch emits loginPageSeen for
// the page a tab has just loaded. The pages are set up once and shared by the rows, while each row
// builds its own browser window, study state and watch, so no signal or state carries over. The
// test calls pageLoaded itself once the load has succeeded, and reads the spy straight after.
class TestLoginPageWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loginPageIsSeen_data();
    void loginPageIsSeen();

private:
    LocalPages m_pages;
};

void TestLoginPageWatch::initTestCase()
{
    // A failure here makes Qt Test skip the rows, which could load nothing without the server.
    QVERIFY(m_pages.isListening());
    const QString fields = QStringLiteral("<input id='tbx_UserID'><input id='tbx_UserName'>"
                                          "<input type='password' id='tbx_Password'>");
    m_pages.set(QStringLiteral("/login.html"),
        QStringLiteral("<title>登录</title><form>%1<input type='submit' id='btn_Login'></form>").arg(fields));
    // The same three fields and button as the plain form, plus an input named code.
    m_pages.set(QStringLiteral("/captcha.html"),
        QStringLiteral("<title>登录</title><form>%1<input id='code'><input type='submit' id='btn_Login'></form>")
            .arg(fields));
    // Has an input too, but none of the login form's ids, so an input alone must not count as a
    // login page.
    m_pages.set(QStringLiteral("/player.html"),
        QStringLiteral("<title>课程播放</title><input id='txtKeyword'><span id='lblCourseName'>课程</span>"));
}

void TestLoginPageWatch::loginPageIsSeen_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("student");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("seen");
    const QString name = QStringLiteral("张三");
    QTest::newRow("player sent to the login page") << true << name << 1 << "/login.html" << true;
    QTest::newRow("course list sent to the login page") << true << name << 0 << "/login.html" << true;
    QTest::newRow("a form the program does not know counts too") << true << name << 1 << "/captcha.html" << true;
    QTest::newRow("an ordinary page") << true << name << 1 << "/player.html" << false;
    QTest::newRow("no run") << false << name << 1 << "/login.html" << false;
    // A run is on, but the empty student name must keep the watch silent.
    QTest::newRow("no one-click login to repeat") << true << QString() << 1 << "/login.html" << false;
}

void TestLoginPageWatch::loginPageIsSeen()
{
    QFETCH(bool, running);
    QFETCH(QString, student);
    QFETCH(int, tab);
    QFETCH(QString, page);
    QFETCH(bool, seen);

    BrowserProfile profile(QString(), true);
    FakeStudyWindow window(profile.profile());
    // Rows with tab 1 need this second view.
    window.views().add();
    const Timings timings;
    PageAccess pages(window, timings);
    FakeWait wait;
    StudyState state;
    state.autoSwitchMode = running;
    state.oneClickStudent = student;
    StudyContext context {timings, window, pages, wait, state};
    LoginPageWatch watch(context);
    QSignalSpy spy(&watch, &LoginPageWatch::loginPageSeen);

    QVERIFY(load(window.tabView(tab), m_pages.url(page)));
    watch.pageLoaded(tab);
    // There is no wait before the count, so the signal has to come from within pageLoaded; a
    // queued one would be missed.
    QCOMPARE(spy.count(), seen ? 1 : 0);
    // The spy's list is empty in the silent rows, and at(0) on it would assert.
    if (seen)
        QCOMPARE(spy.at(0).at(0).toInt(), tab);
}

VARNELLE_WINDOW_TEST_MAIN(TestLoginPageWatch)
#include "tst_loginpagewatch.moc"
