#pragma once

#include "CoursePages.h"
#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "PageWaits.h"
#include "RecordingShutdown.h"
#include "app/RunLinks.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/MessageBoxes.h"
#include "browser/PageAccess.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseList.h"
#include "courses/CourseReader.h"
#include "courses/CourseRun.h"
#include "store/StudyState.h"
#include "study/FinishingActions.h"
#include "study/KeepAlive.h"
#include "study/StudyContext.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

// Where the course-selection page is when the run starts.
enum class ListPlace {
    TabZero, // tab page 0; tab page 1 holds a learning space whose first frame is something else
    Frame, // the first frame of tab page 1; tab page 0 is on the home page
};

// The course run on a fake study window with two real browsers and the course pages of a
// CourseSite. The waits are recorded and take no time; the timers are the program's long ones,
// so nothing ticks unless a test calls the tick.
struct CourseFixture {
    explicit CourseFixture(const QList<CourseTableRow> &rows, ListPlace place = ListPlace::TabZero)
        : window(profile.profile())
        , pages(window, timings)
        , finishing(context, shutdown)
        , dialog(state, courseList)
        , reader(context, courseList)
        , run(
              context, reader, courseList, [this] { return dialog.exec() == QDialog::Accepted; }, finishing)
    {
        MessageBoxes::clearTestState();
        site.rows = rows;
        site.publish();
        // The keep-alive's save runs (nothing is there for it to save) and the run holds it off.
        keepAlive.saveTimer()->start();
        RunLinks::holdSavingDuringSetUp(run, keepAlive);
        ok = load(tab(0), place == ListPlace::TabZero ? site.listUrl() : site.url(QStringLiteral("/home.html")));
        window.views().add();
        ok = ok
            && load(tab(1),
                site.url(place == ListPlace::TabZero ? QStringLiteral("/space-menu.html")
                                                     : QStringLiteral("/space-list.html")));
        // The platform's new window comes to the front.
        window.setActivePage(1);
    }

    // Lengths no other entry of the table has, so a wait taken from the wrong entry shows.
    static Timings distinctTimings()
    {
        Timings t;
        t.courseReadWait = std::chrono::milliseconds(31);
        t.courseLinkWait = std::chrono::milliseconds(53);
        t.courseOpenWait = std::chrono::milliseconds(101);
        t.finishStepWait = std::chrono::milliseconds(7);
        return t;
    }

    WebView *tab(int i) const { return window.tabView(i); }

    // An arrival whose wait never came fails the test: what it was to bring about did not happen
    // where the test meant it to.
    ~CourseFixture()
    {
        const QStringList pending = wait.pendingHooks();
        if (!pending.isEmpty() && !QTest::currentTestFailed())
            QTest::qFail(qPrintable(QStringLiteral("waits never reached: ") + pending.join(QStringLiteral(", "))),
                __FILE__, __LINE__);
    }

    // During the next wait at point from now on (or its occurrence-th, 0: the next), waits until
    // the load that the program has just started in tab page 0 (a navigation, a reload, a click on
    // a link) has ended on path: the page the program asked for arrives within the program's wait.
    // then runs within the same wait once the page is there.
    void arriveDuring(WaitPoint point, const QString &path, const std::function<void()> &then = {})
    {
        arriveDuring(point, 0, path, then);
    }
    void arriveDuring(WaitPoint point, int occurrence, const QString &path, const std::function<void()> &then = {})
    {
        wait.at(point, occurrence, [this, path, then] {
            QSignalSpy finished(tab(0)->page(), &QWebEnginePage::loadFinished);
            QVERIFY2(finished.wait(20000), qPrintable(path));
            QVERIFY2(waitForPage(tab(0), site.url(path)), qPrintable(path));
            if (then)
                then();
        });
    }

    // Acts on the course choice dialog once it is open. The action closes it (or the test fails
    // after a while and the dialog is cancelled, so that nothing waits for ever).
    void onDialog(std::function<void(Tfrm_cdfk &)> act)
    {
        QObject::connect(
            &dialog, &Tfrm_cdfk::formShown, &dialog,
            [this, act] {
                act(dialog);
                if (dialog.isVisible()) {
                    QTimer::singleShot(20000, &dialog, [this] {
                        if (dialog.isVisible()) {
                            QTest::qFail("the course choice dialog stayed open", __FILE__, __LINE__);
                            dialog.reject();
                        }
                    });
                }
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    // Ticks the entries and confirms with OK, answering the notice that follows.
    void choose(const QList<int> &entries)
    {
        onDialog([entries](Tfrm_cdfk &d) {
            for (int k : entries)
                d.CheckListBox1->item(k)->setCheckState(Qt::Checked);
            d.Button1->click();
        });
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
    }
    void cancelChoice()
    {
        onDialog([](Tfrm_cdfk &d) { d.Button2->click(); });
    }

    // Starts the run with entries chosen, the course page arriving within the run's wait.
    void startWith(const QList<int> &entries, int firstCourse)
    {
        choose(entries);
        arriveDuring(WaitPoint::CourseLinkClicked, CourseSite::coursePath(firstCourse));
        run.Btn_cdfkClick();
    }

    Timings timings = distinctTimings();
    BrowserProfile profile {QString(), true};
    CourseSite site;
    FakeStudyWindow window;
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context {timings, window, pages, wait, state};
    RecordingShutdown shutdown;
    FinishingActions finishing;
    KeepAlive keepAlive {context};
    CourseList courseList;
    Tfrm_cdfk dialog;
    CourseReader reader;
    CourseRun run;
    bool ok = false;
};
