// The simulated platform's pages in the browser engine: the login form submits, the pages open
// their windows, the elements the automation needs sit where it looks for them, and the
// player's clock runs only while the page is visible.

#include "SimPlatform.h"
#include "SimTestPage.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

int studiedSeconds(const QString &text)
{
    static const QRegularExpression form(u"^(\\d+):(\\d\\d):(\\d\\d)/\\d+:\\d\\d:\\d\\d$"_s);
    const QRegularExpressionMatch m = form.match(text);
    return m.hasMatch() ? m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt()
                        : -1;
}

QJsonObject courseState(const SimPlatform &platform, int course)
{
    return platform.state()[u"students"_s].toArray()[0].toObject()[u"courses"_s].toArray()[course - 1].toObject();
}

int counter(const SimPlatform &platform, const QString &name)
{
    return platform.state()[u"counters"_s].toObject()[name].toInt();
}

QJsonObject study(const SimPlatform &platform, int course)
{
    return courseState(platform, course)[u"study"_s].toObject();
}

const QString kLenInfo = u"(function () { try { var d = frames[0].document.getElementById('LenInfoDiv');"
                         " return d ? d.innerText : null; } catch (e) { return null; } })()"_s;
const QString kNextDisplay = u"document.getElementById('divNextWareLink').style.display"_s;

// Fills the login form the way the automation does and presses btn_Login.
bool logIn(SimTestPage &page, const SimPlatform &platform)
{
    if (!page.loadAndWait(platform.loginUrl()))
        return false;
    const SimStudentAccount demo = SimOptions::demoStudent();
    page.js(u"document.getElementById('tbx_UserID').value = '%1';"
            "document.getElementById('tbx_UserName').value = '%2';"
            "document.getElementById('tbx_Password').value = '%3';"_s.arg(demo.id, demo.name, demo.password));
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.js(u"document.getElementById('btn_Login').click()"_s);
    return loaded.wait(20000);
}

// One course of two chapters, half a simulated minute each: a chapter ends a second after the
// player opens.
SimOptions shortCourse()
{
    SimOptions options;
    options.speed = 30;
    options.courses = 1;
    options.chapters = 2;
    options.chapterMinutes = 0.5;
    return options;
}

// A logged-in, visible page with the player of the first chapter.
struct PlayerFixture {
    explicit PlayerFixture(const SimOptions &options)
        : platform(options)
        , page(&profile)
    {
    }

    bool open()
    {
        if (!platform.start() || !logIn(page, platform))
            return false;
        page.setVisible(true);
        return page.loadAndWait(platform.url(u"/Study/Player.aspx?course=1&ware=1"_s));
    }

    int studied() { return studiedSeconds(page.js(kLenInfo).toString()); }

    SimPlatform platform;
    QWebEngineProfile profile;
    SimTestPage page;
};

} // namespace

class TestSimBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromLoginToTheNextChapter();
    void playerFaultsAndVisibility();
    void unsavedTimeIsLostOnReloadAndClose();
};

void TestSimBrowser::fromLoginToTheNextChapter()
{
    SimOptions options;
    options.speed = 30;
    options.courses = 3;
    options.chapters = 2;
    options.chapterMinutes = 2; // four real seconds a chapter
    SimPlatform platform(options);
    QVERIFY(platform.start());
    QWebEngineProfile profile;
    SimTestPage home(&profile);

    // The login: the student's page names the student in lblPersonName.
    QVERIFY(logIn(home, platform));
    QCOMPARE(home.url().path(), u"/Space/Default.aspx"_s);
    QCOMPARE(home.js(u"document.getElementById('lblPersonName').innerText"_s).toString(), u"王小明"_s);

    // The learning space opens as a new window whose first frame is the course table.
    home.js(u"document.getElementById('hyStudySpace').click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(home.windows.size(), 1, 10000);
    SimTestPage *space = home.windows[0];
    const QString frameReady = u"(function () { try { var d = frames[0].document; return d.readyState === 'complete'"
                               " && d.body.innerText.indexOf('调查问卷') >= 0; } catch (e) { return false; } })()"_s;
    QTRY_VERIFY_WITH_TIMEOUT(space->js(frameReady).toBool(), 15000);
    const QVariantMap table = space->js(uR"((function () {
        var d = frames[0].document, text = d.body.innerText, rows = [], links = 0;
        var t = d.getElementsByTagName('table')[0];
        for (var r = 0; r < t.rows.length; ++r)
            rows.push(t.rows[r].cells[1].innerText.trim() + '|' + t.rows[r].cells[6].innerText.trim());
        for (var i = 0; i < d.links.length; ++i)
            if (d.links[i].innerText === '学习课程') ++links;
        return { signature: ['课程名称', '操作', '调查问卷'].every(function (s) { return text.indexOf(s) >= 0; }),
                 rows: rows, links: links, address: frames[0].location.href };
    })())"_s).toMap();
    QVERIFY(table.value(u"signature"_s).toBool());
    QStringList expected{u"课程名称|学习进度"_s};
    for (int c = 1; c <= 3; ++c)
        expected << courseState(platform, c)[u"name"_s].toString() + u"|0%"_s;
    QCOMPARE(table.value(u"rows"_s).toStringList(), expected);
    QCOMPARE(table.value(u"links"_s).toInt(), 3);

    // As the automation does: the course table's address in the first tab, then the first
    // "学习课程" link, then the first lecture link, which opens the player as a new window.
    QVERIFY(home.loadAndWait(QUrl(table.value(u"address"_s).toString())));
    QSignalSpy coursePage(&home, &QWebEnginePage::loadFinished);
    home.js(u"Array.prototype.find.call(document.links, function (a) { return a.innerText === '学习课程'; }).click()"_s);
    QVERIFY(coursePage.wait(15000));
    QCOMPARE(home.url().path(), u"/Study/Course.aspx"_s);
    home.js(u"Array.prototype.find.call(document.links, function (a) {"
            " return a.innerText.indexOf('第') >= 0 && a.innerText.indexOf('讲') >= 0; }).click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(home.windows.size(), 2, 10000);
    SimTestPage *player = home.windows[1];
    player->setVisible(true);

    // The player's elements, and its clock in frame 0: "请稍候" or empty first, then it runs.
    QTRY_VERIFY_WITH_TIMEOUT(studiedSeconds(player->js(kLenInfo).toString()) >= 0, 15000);
    QCOMPARE(player->js(u"document.getElementById('lblCourseName').innerText"_s).toString(),
             courseState(platform, 1)[u"name"_s].toString());
    QCOMPARE(player->js(u"['btnSavePos', 'btnClose', 'hyNextWareLink'].every(function (id) {"
                        " return !!document.getElementById(id); })"_s).toBool(), true);
    QCOMPARE(player->js(kNextDisplay).toString(), u"none"_s);
    const int first = studiedSeconds(player->js(kLenInfo).toString());
    QTRY_VERIFY_WITH_TIMEOUT(studiedSeconds(player->js(kLenInfo).toString()) >= first + 10, 5000);

    // btnSavePos credits the time on the server.
    player->js(u"document.getElementById('btnSavePos').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(courseState(platform, 1)[u"credited"_s].toDouble() >= first + 10, 5000);

    // The end of the chapter shows divNextWareLink; btnClose hides it, hyNextWareLink goes on.
    QTRY_COMPARE_WITH_TIMEOUT(player->js(kNextDisplay).toString(), u"block"_s, 15000);
    QCOMPARE(player->js(kLenInfo).toString(), u"0:02:00/0:02:00"_s);
    // The player saved the chapter itself before it offered the next one.
    QCOMPARE(counter(platform, u"chapterEndSaves"_s), 1);
    QCOMPARE(counter(platform, u"saves"_s), 1);
    QCOMPARE(courseState(platform, 1)[u"chapters"_s].toArray()[0].toObject()[u"credited"_s].toDouble(), 120.0);
    player->js(u"document.getElementById('btnClose').click()"_s);
    QCOMPARE(player->js(kNextDisplay).toString(), u"none"_s);
    QSignalSpy nextChapter(player, &QWebEnginePage::loadFinished);
    player->js(u"document.getElementById('hyNextWareLink').click()"_s);
    QVERIFY(nextChapter.wait(15000));
    QCOMPARE(player->url().query(), u"course=1&ware=2"_s);
    QVERIFY(player->js(u"document.body.innerText"_s).toString().contains(u"第2讲"_s));
    QCOMPARE(courseState(platform, 1)[u"progress"_s].toString(), u"50%"_s);

    for (const SimTestPage *page : {&home, space, player})
        QVERIFY2(page->scriptErrors.isEmpty(), qPrintable(page->scriptErrors.join(u'\n')));
}

void TestSimBrowser::playerFaultsAndVisibility()
{
    SimOptions options;
    options.speed = 30;
    options.courses = 1;
    options.chapters = 2;
    options.chapterMinutes = 1;
    options.alertOnSave = true;
    options.confirmOnClose = true;
    options.leaveQuestion = true;
    SimPlatform platform(options);
    QVERIFY(platform.start());
    QWebEngineProfile profile;
    SimTestPage page(&profile);
    QVERIFY(logIn(page, platform));

    // Behind another window the clock shows its time but does not run.
    page.setVisible(false);
    QVERIFY(page.loadAndWait(platform.url(u"/Study/Player.aspx?course=1&ware=1"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(page.js(kLenInfo).toString(), u"0:00:00/0:01:00"_s, 10000);
    QTest::qWait(700); // twenty simulated seconds
    QCOMPARE(page.js(kLenInfo).toString(), u"0:00:00/0:01:00"_s);
    QCOMPARE(courseState(platform, 1)[u"unsaved"_s].toDouble(), 0.0);
    page.setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(studiedSeconds(page.js(kLenInfo).toString()) > 0, 5000);

    // Saving raises the alert.
    page.js(u"document.getElementById('btnSavePos').click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page.alerts, QStringList{u"学习进度保存成功！"_s}, 5000);
    QCOMPARE(counter(platform, u"alertsRaised"_s), 1);

    // Closing the end-of-chapter box asks first.
    QTRY_COMPARE_WITH_TIMEOUT(page.js(kNextDisplay).toString(), u"block"_s, 10000);
    page.js(u"document.getElementById('btnClose').click()"_s);
    QCOMPARE(page.confirms.size(), 1);
    QCOMPARE(page.js(kNextDisplay).toString(), u"none"_s);
    QTRY_COMPARE_WITH_TIMEOUT(counter(platform, u"confirmsRaised"_s), 1, 5000);

    QVERIFY2(page.scriptErrors.isEmpty(), qPrintable(page.scriptErrors.join(u'\n')));

    // Leaving the player asks the leave-page question and closes the player on the server. (The
    // engine itself declines to show that question for a page nobody has clicked by hand, and
    // says so on the console; the page has asked all the same.)
    QVERIFY(page.loadAndWait(platform.url(u"/Study/CourseList.aspx"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(counter(platform, u"leaveQuestions"_s), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(platform.state()[u"students"_s].toArray()[0].toObject()[u"players"_s].toArray().isEmpty(), 5000);
}

void TestSimBrowser::unsavedTimeIsLostOnReloadAndClose()
{
    SimOptions options = shortCourse();
    options.chapterMinutes = 10;
    PlayerFixture f(options);
    QVERIFY(f.open());
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= 5, 10000);

    // A reload: the page goes, and what it had not saved with it.
    QSignalSpy reloaded(&f.page, &QWebEnginePage::loadFinished);
    f.page.triggerAction(QWebEnginePage::Reload);
    QVERIFY(reloaded.wait(15000));
    QTRY_COMPARE_WITH_TIMEOUT(counter(f.platform, u"progressLost"_s), 1, 5000);
    QCOMPARE(courseState(f.platform, 1)[u"credited"_s].toDouble(), 0.0);
    QVERIFY(study(f.platform, 1)[u"lostMs"_s].toDouble() >= 5000);

    // What is saved stays; what follows the save is lost when the player closes.
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= 3, 10000);
    f.page.js(u"document.getElementById('btnSavePos').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(courseState(f.platform, 1)[u"credited"_s].toDouble() >= 3, 5000);
    const double saved = courseState(f.platform, 1)[u"credited"_s].toDouble();
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= saved + 3, 10000);
    QVERIFY(f.page.loadAndWait(f.platform.url(u"/Study/CourseList.aspx"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(counter(f.platform, u"progressLost"_s), 2, 5000);
    QCOMPARE(courseState(f.platform, 1)[u"credited"_s].toDouble(), saved);
    const QJsonObject ledger = study(f.platform, 1);
    QCOMPARE(ledger[u"lostPlayers"_s].toInt(), 2);
    QCOMPARE(ledger[u"savedMs"_s].toDouble(), saved * 1000);
    QCOMPARE(ledger[u"unsavedMs"_s].toDouble(), 0.0);
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

VARNELLE_TEST_MAIN(TestSimBrowser)
#include "tst_simbrowser.moc"
