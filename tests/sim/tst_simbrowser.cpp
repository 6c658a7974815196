// The simulated platform's pages in the browser engine: the login form submits, the pages open
// their windows, the elements the automation needs sit where it looks for them, and the
// player's clock runs only while the page is visible.

#include "SimPlatform.h"
#include "SimTestPage.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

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
// The same for a player that may have no frame: then the page itself holds it.
const QString kLenInfoAnywhere = u"(function () { try { var d = (frames.length ? frames[0].document : document)"
                                 ".getElementById('LenInfoDiv'); return d ? d.innerText : null; } catch (e) { return null; } })()"_s;
const QString kNextDisplay = u"document.getElementById('divNextWareLink').style.display"_s;
const QString kNextShown = u"getComputedStyle(document.getElementById('divNextWareLink')).display"_s;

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

    int studied() { return studiedSeconds(page.js(kLenInfoAnywhere).toString()); }
    QString role(const QString &name) const
    {
        return u"document.querySelector('[data-role=\""_s + name + u"\"]')"_s;
    }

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
    void playerWithoutAFrame();
    void lenInfoHold_data();
    void lenInfoHold();
    void missingPlayerElement_data();
    void missingPlayerElement();
    void chapterEndBox_data();
    void chapterEndBox();
    void saveAlerts_data();
    void saveAlerts();
    void pageShapes_data();
    void pageShapes();
    void pageHangs_data();
    void pageHangs();
    void platformClosesThePlayerWindow();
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
    // Two more reports of the hidden page have been answered, and its clock has not moved.
    const int beats = counter(platform, u"heartbeats"_s);
    QTRY_VERIFY_WITH_TIMEOUT(counter(platform, u"heartbeats"_s) >= beats + 2, 10000);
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

void TestSimBrowser::playerWithoutAFrame()
{
    SimOptions options = shortCourse();
    options.playerWithoutFrame = true;
    PlayerFixture f(options);
    QVERIFY(f.open());
    QCOMPARE(f.page.js(u"frames.length"_s).toInt(), 0);
    QCOMPARE(f.page.js(u"!!document.getElementById('LenInfoDiv')"_s).toBool(), true);
    // The clock runs in the page itself, and the chapter ends as usual.
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.page.js(kNextDisplay).toString(), u"block"_s, 10000);
    QCOMPARE(f.page.js(kLenInfoAnywhere).toString(), u"0:00:30/0:00:30"_s);
    QCOMPARE(counter(f.platform, u"chapterEndSaves"_s), 1);
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

void TestSimBrowser::lenInfoHold_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("holdText");
    QTest::newRow("请稍候") << false << u"请稍候..."_s;
    QTest::newRow("empty") << true << QString();
}

void TestSimBrowser::lenInfoHold()
{
    QFETCH(bool, empty);
    QFETCH(QString, holdText);
    SimOptions options = shortCourse();
    options.chapterMinutes = 10;
    options.lenInfoHoldSeconds = 60; // two real seconds
    options.lenInfoHoldEmpty = empty;
    PlayerFixture f(options);
    QVERIFY(f.open());

    // Once the player has reported in and is still held, frame 0 shows the hold text.
    auto players = [&f] {
        return f.platform.state()[u"students"_s].toArray()[0].toObject()[u"players"_s].toArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(players()[0].toObject()[u"openMs"_s].toDouble() > 0, 10000);
    QVERIFY(!players()[0].toObject()[u"ready"_s].toBool());
    QTRY_COMPARE_WITH_TIMEOUT(f.page.js(kLenInfo).toString(), holdText, 1000);
    QCOMPARE(f.page.js(u"frames[0].document.getElementById('stateText').innerText"_s).toString(), u"课件加载中"_s);

    // Then the clock, from nothing: the held time did not count.
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= 0, 10000);
    QVERIFY(players()[0].toObject()[u"ready"_s].toBool());
    QVERIFY(study(f.platform, 1)[u"waitingMs"_s].toDouble() >= 60000);
    QVERIFY(f.studied() < 30);
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

void TestSimBrowser::missingPlayerElement_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("role");
    QTest::newRow("btnSavePos") << u"btnSavePos"_s << u"save"_s;
    QTest::newRow("btnClose") << u"btnClose"_s << u"close"_s;
    QTest::newRow("hyNextWareLink") << u"hyNextWareLink"_s << u"next"_s;
}

void TestSimBrowser::missingPlayerElement()
{
    QFETCH(QString, id);
    QFETCH(QString, role);
    SimOptions options = shortCourse();
    options.missingPlayerElement = id;
    PlayerFixture f(options);
    QVERIFY(f.open());
    QCOMPARE(f.page.js(u"document.getElementById('%1') === null"_s.arg(id)).toBool(), true);
    QCOMPARE(f.page.js(u"!!"_s + f.role(role)).toBool(), true);

    // A person can still use the control.
    if (role == "save"_L1) {
        QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= 3, 10000);
        f.page.js(f.role(role) + u".click()"_s);
        QTRY_COMPARE_WITH_TIMEOUT(counter(f.platform, u"saves"_s), 1, 5000);
        QVERIFY(courseState(f.platform, 1)[u"credited"_s].toDouble() >= 3);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.page.js(kNextDisplay).toString(), u"block"_s, 10000);
        QSignalSpy loaded(&f.page, &QWebEnginePage::loadFinished);
        f.page.js(f.role(role) + u".click()"_s);
        if (role == "close"_L1) {
            QCOMPARE(f.page.js(kNextDisplay).toString(), u"none"_s);
        } else {
            QVERIFY(loaded.wait(15000));
            QCOMPARE(f.page.url().query(), u"course=1&ware=2"_s);
        }
    }
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

void TestSimBrowser::chapterEndBox_data()
{
    QTest::addColumn<bool>("unstyled");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("display"); // the box's inline display once it is offered
    QTest::addColumn<bool>("goesOn");     // the player went to the next chapter by itself
    QTest::newRow("as usual") << false << false << true << u"block"_s << false;
    QTest::newRow("no inline display") << true << false << true << QString() << false;
    QTest::newRow("confirmation, OK") << false << true << true << QString() << true;
    QTest::newRow("confirmation, cancelled") << false << true << false << u"block"_s << false;
}

void TestSimBrowser::chapterEndBox()
{
    QFETCH(bool, unstyled);
    QFETCH(bool, confirm);
    QFETCH(bool, answer);
    QFETCH(QString, display);
    QFETCH(bool, goesOn);
    SimOptions options = shortCourse();
    options.nextBoxUnstyled = unstyled;
    options.confirmAtChapterEnd = confirm;
    PlayerFixture f(options);
    f.page.confirmAnswer = answer;
    QVERIFY(f.open());
    QCOMPARE(f.page.js(kNextShown).toString(), u"none"_s);

    if (goesOn) {
        QTRY_COMPARE_WITH_TIMEOUT(f.page.url().query(), u"course=1&ware=2"_s, 15000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.page.js(kNextShown).toString(), u"block"_s, 10000);
        QCOMPARE(f.page.js(kNextDisplay).toString(), display);
    }
    // The box came only after the player's own save.
    QCOMPARE(counter(f.platform, u"chapterEndSaves"_s), 1);
    QCOMPARE(courseState(f.platform, 1)[u"chapters"_s].toArray()[0].toObject()[u"done"_s].toBool(), true);
    QCOMPARE(f.page.confirms, confirm ? QStringList{u"本讲学习时间已满，是否进入下一讲？"_s} : QStringList{});
    QTRY_COMPARE_WITH_TIMEOUT(counter(f.platform, u"chapterEndConfirms"_s), confirm ? 1 : 0, 5000);
    if (!goesOn) {
        f.page.js(u"document.getElementById('btnClose').click()"_s);
        QCOMPARE(f.page.js(kNextDisplay).toString(), u"none"_s);
        QCOMPARE(f.page.js(kNextShown).toString(), u"none"_s);
        QCOMPARE(f.page.url().query(), u"course=1&ware=1"_s);
    }
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

void TestSimBrowser::saveAlerts_data()
{
    QTest::addColumn<bool>("afterClick");
    QTest::addColumn<bool>("inClick");
    QTest::addColumn<QString>("atOnce"); // already raised when the click returns
    QTest::addColumn<QString>("notYet"); // not raised yet when the click returns
    QTest::addColumn<QStringList>("all");

    const QString after = u"学习进度保存成功！"_s;
    const QString inside = u"已保存学习进度。"_s;
    QTest::newRow("after the click") << true << false << QString() << after << QStringList{after};
    QTest::newRow("inside the click") << false << true << inside << QString() << QStringList{inside};
    QTest::newRow("both") << true << true << inside << QString() << QStringList{inside, after};
}

void TestSimBrowser::saveAlerts()
{
    QFETCH(bool, afterClick);
    QFETCH(bool, inClick);
    QFETCH(QString, atOnce);
    QFETCH(QString, notYet);
    QFETCH(QStringList, all);
    SimOptions options = shortCourse();
    options.chapterMinutes = 10;
    options.alertOnSave = afterClick;
    options.alertInSaveClick = inClick;
    PlayerFixture f(options);
    QVERIFY(f.open());
    QTRY_VERIFY_WITH_TIMEOUT(f.studied() >= 3, 10000);

    f.page.js(u"document.getElementById('btnSavePos').click()"_s);
    if (!atOnce.isEmpty()) {
        QCOMPARE(f.page.alerts.value(0), atOnce);
        // Saved before the click returned.
        QVERIFY(courseState(f.platform, 1)[u"credited"_s].toDouble() >= 3);
    }
    if (!notYet.isEmpty())
        QVERIFY(!f.page.alerts.contains(notYet));
    QTRY_COMPARE_WITH_TIMEOUT(f.page.alerts, all, 5000);
    QCOMPARE(counter(f.platform, u"alertsRaised"_s), afterClick ? 1 : 0);
    QCOMPARE(counter(f.platform, u"clickAlertsRaised"_s), inClick ? 1 : 0);
    QVERIFY2(f.page.scriptErrors.isEmpty(), qPrintable(f.page.scriptErrors.join(u'\n')));
}

namespace {

// What the automation finds on the course-selection page and on a course page, read the way it
// reads them: the body's innerText, the first table's rows, the links in document order.
const QString kSelectionShape = u"(function () {"
    " var text = document.body.innerText;"
    " var table = document.getElementsByTagName('table')[0];"
    " var study = [];"
    " for (var i = 0; i < document.links.length; ++i) {"
    "   var a = document.links[i];"
    "   if (a.innerText === '学习课程')"
    "     study.push((a.closest('table') === table ? 'row:' : 'outside:') + a.getAttribute('href'));"
    " }"
    " return JSON.stringify({names: text.indexOf('课程名称') >= 0, operation: text.indexOf('操作') >= 0,"
    "   survey: text.indexOf('调查问卷') >= 0, rows: table ? table.rows.length : -1, study: study}); })()"_s;
const QString kLectureShape = u"(function () {"
    " var first = '', players = 0;"
    " for (var i = 0; i < document.links.length; ++i) {"
    "   var a = document.links[i], t = a.innerText;"
    "   if (a.getAttribute('href').indexOf('Player.aspx') >= 0) ++players;"
    "   if (!first && t.indexOf('第') >= 0 && t.indexOf('讲') >= 0) first = a.getAttribute('href');"
    " }"
    " return JSON.stringify({first: first, players: players}); })()"_s;

QJsonObject shape(SimTestPage &page, const QString &script)
{
    return QJsonDocument::fromJson(page.js(script).toString().toUtf8()).object();
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

} // namespace

void TestSimBrowser::pageShapes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("survey");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("studyLinks");
    QTest::addColumn<QString>("firstLecture");
    QTest::addColumn<int>("players");

    const QString course = u"/Study/Course.aspx?id=%1"_s;
    const QStringList inTable = {u"row:"_s + course.arg(1), u"row:"_s + course.arg(2), u"row:"_s + course.arg(3)};
    const QString lecture = u"/Study/Player.aspx?course=1&ware=%1"_s;

    QTest::newRow("as usual") << QString() << true << 4 << inTable << lecture.arg(1) << 3;
    // The extra link comes first in document order: every course's own link moves one on.
    QTest::newRow("study-link-before-table")
        << u"study-link-before-table"_s << true << 4 << (QStringList{u"outside:"_s + course.arg(3)} + inTable)
        << lecture.arg(1) << 3;
    QTest::newRow("empty-course-table") << u"empty-course-table"_s << true << 1 << QStringList() << lecture.arg(1) << 3;
    QTest::newRow("without-survey") << u"without-survey"_s << false << 4 << inTable << lecture.arg(1) << 3;
    // The lectures are still there to be opened, only not by their numbers.
    QTest::newRow("plain-lecture-links") << u"plain-lecture-links"_s << true << 4 << inTable << QString() << 3;
    QTest::newRow("lectures-reversed") << u"lectures-reversed"_s << true << 4 << inTable << lecture.arg(3) << 3;
}

void TestSimBrowser::pageShapes()
{
    QFETCH(QString, option);
    QFETCH(bool, survey);
    QFETCH(int, rows);
    QFETCH(QStringList, studyLinks);
    QFETCH(QString, firstLecture);
    QFETCH(int, players);

    SimOptions options;
    options.courses = 3;
    options.chapters = 3;
    QString error;
    if (!option.isEmpty())
        QVERIFY2(options.set(option, QString(), &error), qPrintable(error));
    SimPlatform platform(options);
    QVERIFY(platform.start());
    QWebEngineProfile profile;
    SimTestPage page(&profile);
    QVERIFY(logIn(page, platform));

    QVERIFY(page.loadAndWait(platform.url(u"/Study/CourseList.aspx"_s)));
    const QJsonObject selection = shape(page, kSelectionShape);
    QVERIFY(selection[u"names"_s].toBool());
    QVERIFY(selection[u"operation"_s].toBool());
    QCOMPARE(selection[u"survey"_s].toBool(), survey);
    QCOMPARE(selection[u"rows"_s].toInt(), rows);
    QCOMPARE(strings(selection[u"study"_s]), studyLinks);

    QVERIFY(page.loadAndWait(platform.url(u"/Study/Course.aspx?id=1"_s)));
    const QJsonObject lectures = shape(page, kLectureShape);
    QCOMPARE(lectures[u"first"_s].toString(), firstLecture);
    QCOMPARE(lectures[u"players"_s].toInt(), players);
    QVERIFY2(page.scriptErrors.isEmpty(), qPrintable(page.scriptErrors.join(u'\n')));
}

void TestSimBrowser::pageHangs_data()
{
    QTest::addColumn<bool>("player");
    QTest::newRow("course player") << true;
    QTest::newRow("course-selection page") << false;
}

void TestSimBrowser::pageHangs()
{
    QFETCH(bool, player);
    SimOptions options = shortCourse();
    options.chapterMinutes = 10;
    (player ? options.playerHangSeconds : options.courseListHangSeconds) = 45; // 1.5 real seconds
    PlayerFixture f(options);
    QVERIFY(f.platform.start());
    QVERIFY(logIn(f.page, f.platform));
    f.page.setVisible(true);
    const QUrl address = f.platform.url(player ? u"/Study/Player.aspx?course=1&ware=1"_s : u"/Study/CourseList.aspx"_s);
    QVERIFY(f.page.loadAndWait(address));
    QCOMPARE(f.page.js(u"1 + 1"_s).toInt(), 2);
    if (player)
        QTRY_VERIFY_WITH_TIMEOUT(f.studied() > 0, 10000);

    // Then the page answers nothing, for good.
    QTRY_VERIFY_WITH_TIMEOUT(!f.page.js(u"1"_s, 500).isValid(), 10000);
    if (player) {
        // The platform takes the silent player for gone, with what it had not saved.
        const int dropAfter = f.platform.state()[u"dropAfterMs"_s].toInt();
        QTRY_COMPARE_WITH_TIMEOUT(counter(f.platform, u"playersDropped"_s), 1, dropAfter + 5000);
        QCOMPARE(courseState(f.platform, 1)[u"credited"_s].toDouble(), 0.0);
        QVERIFY(study(f.platform, 1)[u"lostMs"_s].toDouble() > 0);
    }
    // Still silent afterwards: it does not come back by itself.
    QVERIFY(!f.page.js(u"1"_s, 1000).isValid());

    // Only ending its renderer frees it; opened again, the page works past the moment it hung.
    QSignalSpy ended(&f.page, &QWebEnginePage::renderProcessTerminated);
    QVERIFY(f.page.renderProcessPid() > 0);
    ::kill(pid_t(f.page.renderProcessPid()), SIGKILL);
    QVERIFY(ended.wait(10000));
    QVERIFY(f.page.loadAndWait(address));
    // The page's own timer fires well past the moment the first opening hung, and it still answers.
    f.page.js(u"window.pastHang = false; window.setTimeout(function () { window.pastHang = true; }, 2500)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(f.page.js(u"window.pastHang"_s).toBool(), 10000);
    QCOMPARE(f.page.js(u"1 + 1"_s).toInt(), 2);
    if (player) {
        const int studied = f.studied();
        QVERIFY(studied > 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.studied() > studied, 5000);
    }
    QCOMPARE(counter(f.platform, player ? u"playerHangs"_s : u"courseListHangs"_s), 1);
}

void TestSimBrowser::platformClosesThePlayerWindow()
{
    SimOptions options = shortCourse();
    options.chapterMinutes = 10;
    options.playerCloseSeconds = 60; // two real seconds
    SimPlatform platform(options);
    QVERIFY(platform.start());
    QWebEngineProfile profile;
    SimTestPage home(&profile);
    QVERIFY(logIn(home, platform));
    QVERIFY(home.loadAndWait(platform.url(u"/Study/Course.aspx?id=1"_s)));
    // The lecture link opens the player as a new window, as it does for the program.
    home.js(u"Array.prototype.find.call(document.links, function (a) {"
            " return a.innerText.indexOf('第') >= 0 && a.innerText.indexOf('讲') >= 0; }).click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(home.windows.size(), 1, 10000);
    SimTestPage *player = home.windows[0];
    QSignalSpy closing(player, &QWebEnginePage::windowCloseRequested);
    player->setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(studiedSeconds(player->js(kLenInfo).toString()) > 0, 15000);

    // The platform ends the player and asks the browser to close its window.
    QVERIFY(closing.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(counter(platform, u"playersClosed"_s), 1, 5000);
    QVERIFY(platform.state()[u"students"_s].toArray()[0].toObject()[u"players"_s].toArray().isEmpty());

    // A browser that keeps the page: its clock stands, and its save credits nothing.
    const QString standing = player->js(kLenInfo).toString();
    QVERIFY(studiedSeconds(standing) > 0);
    // Its save is refused; by then the clock has still not moved.
    const int refused = counter(platform, u"refusedSaves"_s);
    player->js(u"document.getElementById('btnSavePos').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(counter(platform, u"refusedSaves"_s) > refused, 5000);
    QCOMPARE(player->js(kLenInfo).toString(), standing);
    QCOMPARE(courseState(platform, 1)[u"credited"_s].toDouble(), 0.0);
    QCOMPARE(counter(platform, u"saves"_s), 0);

    // Loaded again, it is a new player of the platform's and studies.
    QSignalSpy reloaded(player, &QWebEnginePage::loadFinished);
    player->triggerAction(QWebEnginePage::Reload);
    QVERIFY(reloaded.wait(15000));
    QTRY_VERIFY_WITH_TIMEOUT(studiedSeconds(player->js(kLenInfo).toString()) >= 3, 10000);
    player->js(u"document.getElementById('btnSavePos').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(courseState(platform, 1)[u"credited"_s].toDouble() >= 3, 5000);
    QCOMPARE(closing.size(), 1);
    QVERIFY2(player->scriptErrors.isEmpty(), qPrintable(player->scriptErrors.join(u'\n')));
}

VARNELLE_TEST_MAIN(TestSimBrowser)
#include "tst_simbrowser.moc"
