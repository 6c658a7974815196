// The kept run in the main window as the program puts it together: at start-up a kept run shows
// its notice over the browser, counting down, and "取消" calls it off with nothing done; the close
// box ends the run by the person's hand and clears it.

#include "LocalPages.h"
#include "PageWaits.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/ResumeNotice.h"
#include "browser/MessageBoxes.h"
#include "courses/RunResume.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestResumeNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noticeCountsDownAndCancels();
    void closeBoxClearsTheKeptRun();
    void newRunDuringTheCountdownTakesOver();
    void screenshot();
};

namespace {

// The notice at its real length, the rest at the test scale: the person has time to press.
Timings noticeTimings()
{
    Timings t = WindowFixture::testTimings();
    t.resumeNoticeWait = Timings::defaults().resumeNoticeWait;
    t.resumeNoticeStep = Timings::defaults().resumeNoticeStep;
    return t;
}

KeptRun keptRun(const LocalPages &pages)
{
    KeptRun run;
    run.student = QStringLiteral("张三");
    run.courseListUrl = pages.url(QStringLiteral("/list.html")).toString();
    run.courses = {{QStringLiteral("安全生产知识"), KeptRun::CourseState::Open}};
    run.active = true;
    run.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    return run;
}

// The window started on a page of its own, with a run kept from before.
struct NoticeRig {
    NoticeRig()
        : fixture(true, noticeTimings())
    {
        pages.set(QStringLiteral("/home.html"),
            QStringLiteral("<!DOCTYPE html><title>Varnelle 在线学习平台</title><body style=\"font-family:sans-serif\">"
                           "<h2>Varnelle 在线学习平台</h2><p>欢迎使用在线学习平台。</p></body>"));
        ok = fixture.dbase.saveMainURL(pages.url(QStringLiteral("/home.html")).toString())
            && fixture.dbase.saveKeptRun(kept);
        fixture.window->resize(1200, 760);
    }
    bool show()
    {
        fixture.window->show();
        return QTest::qWaitForWindowExposed(fixture.window)
            && waitForPage(fixture.window->tabs().tabView(0), pages.url(QStringLiteral("/home.html")));
    }
    bool stillKept()
    {
        KeptRun run;
        return fixture.dbase.readKeptRun(run) == Tdm_Dbase::KeptRunRead::Kept && run == kept;
    }

    LocalPages pages;
    WindowFixture fixture;
    const KeptRun kept = keptRun(pages);
    bool ok = false;
};

} // namespace

void TestResumeNotice::noticeCountsDownAndCancels()
{
    NoticeRig rig;
    QVERIFY(rig.ok);
    QSignalSpy countdown(&rig.fixture.automation->runResume(), &RunResume::countdown);
    QVERIFY(rig.show());
    ResumeNotice *notice = &rig.fixture.program->resumeNotice();
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text()->text(), QStringLiteral("上次挂机未正常结束，15 秒后自动继续……"));
    QCOMPARE(notice->cancelButton()->text(), QStringLiteral("取消"));
    // Over the browser, inside the window.
    QVERIFY(rig.fixture.window->rect().contains(notice->geometry()));
    QVERIFY(countdown.wait(3000));
    QCOMPARE(notice->text()->text(), QStringLiteral("上次挂机未正常结束，14 秒后自动继续……"));

    QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
    QVERIFY(!notice->isVisible());
    QVERIFY(!rig.fixture.automation->runResume().counting());
    QVERIFY(!countdown.wait(1500));
    QCOMPARE(rig.fixture.window->tabs().tabView(0)->url(), rig.pages.url(QStringLiteral("/home.html")));
    QVERIFY(rig.stillKept());
}

void TestResumeNotice::closeBoxClearsTheKeptRun()
{
    NoticeRig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.show());
    QVERIFY(rig.stillKept());
    QVERIFY(rig.fixture.window->close());
    KeptRun run;
    QCOMPARE(rig.fixture.dbase.readKeptRun(run), Tdm_Dbase::KeptRunRead::NoRun);
}

void TestResumeNotice::newRunDuringTheCountdownTakesOver()
{
    NoticeRig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.show());
    QTRY_VERIFY(rig.fixture.program->resumeNotice().isVisible());
    // "自动换课" pressed by the person: on this page it only tells that the course list is needed.
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(rig.fixture.window->ui().Btn_cdfk, Qt::LeftButton);
    QVERIFY(!rig.fixture.program->resumeNotice().isVisible());
    QVERIFY(!rig.fixture.automation->runResume().counting());
    KeptRun run;
    QCOMPARE(rig.fixture.dbase.readKeptRun(run), Tdm_Dbase::KeptRunRead::NoRun);
}

// A picture of the notice for a person to look at; taken only when a folder is named.
void TestResumeNotice::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    NoticeRig rig;
    QVERIFY(rig.ok);
    QVERIFY(rig.show());
    QTRY_VERIFY(rig.fixture.program->resumeNotice().isVisible());
    QVERIFY(rig.fixture.window->grab().save(folder + QStringLiteral("/resume-notice.png")));
    rig.fixture.automation->runResume().cancel();
}

VARNELLE_WINDOW_TEST_MAIN(TestResumeNotice)
#include "tst_resumenotice.moc"
