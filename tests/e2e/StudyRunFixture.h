#pragma once

#include "PageWaits.h"
#include "SimPlatform.h"
#include "WindowFixture.h"
#include "app/StatusLine.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/PageAccess.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "login/LoginDialog.h"
#include "study/RunJournal.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <memory>

// The program against the simulated platform, both at one scale: the platform runs `speed`
// simulated seconds per real second, and the program's timing table is shrunk by the same factor,
// so a ten-second keep-alive tick is ten simulated seconds of study.
struct StudyRunFixture {
    StudyRunFixture(const SimOptions &options)
        : StudyRunFixture(options, scaledTimings(options))
    {
    }
    // With a timing table of the test's own, and the computer's shutdown the test chooses (the
    // fixture's recording stand-in when none is given).
    StudyRunFixture(const SimOptions &options, const Timings &timings, SystemShutdown *shutdown = nullptr)
        : platform(options)
    {
        started = platform.start();
        fixture = std::make_unique<WindowFixture>(true, timings, shutdown);
        fixture->window->resize(1200, 800);
    }

    // The program's table at the platform's speed. The waits of the stall recovery cover a round
    // trip to the platform (the save's request before the reload, the reload itself) and keep room
    // for one: the speed-up shortens the platform's minutes, not the network's milliseconds.
    static Timings scaledTimings(const SimOptions &options)
    {
        Timings t = Timings::defaults().scaled(1.0 / options.speed);
        t.stallSaveWait = std::max(t.stallSaveWait, Timings::ms(300));
        t.stallReloadWait = std::max(t.stallReloadWait, Timings::ms(600));
        return t;
    }

    // The scaled table for a whole run, with the waits between a navigation, a click or a submit and
    // the next read of the page kept long enough for a page load on a busy machine: those cover the
    // engine's and the network's time, which the speed-up does not shorten.
    static Timings runTimings(const SimOptions &options)
    {
        Timings t = scaledTimings(options);
        for (Timings::ms *wait : {&t.courseReadWait, &t.courseLinkWait, &t.courseOpenWait, &t.loginSubmitWait})
            *wait = std::max(*wait, Timings::ms(1500));
        t.loginPageLimit = std::max(t.loginPageLimit, Timings::ms(20000));
        return t;
    }

    Tfrm_main &window() { return *fixture->window; }
    StudyLane &lane() { return *fixture->lane; }
    ProgramAssembly &program() { return *fixture->program; }

    // Presses "自动换课" and answers the course choice from the event loop it runs, as a person
    // would: ticks the given rows (from 0; every row when empty) and the finishing action, presses
    // "确定", and confirms the notice before the run. True when the run has started.
    bool startRun(const QList<int> &rows, int finishAction)
    {
        Tfrm_cdfk &dialog = fixture->automation->courseDialog();
        bool chosen = false;
        QObject::connect(
            &dialog, &Tfrm_cdfk::formShown, &dialog,
            [&dialog, &chosen, rows, finishAction] {
                for (int row = 0; row < dialog.CheckListBox1->count(); ++row) {
                    if (rows.isEmpty() || rows.contains(row))
                        dialog.CheckListBox1->item(row)->setCheckState(Qt::Checked);
                }
                dialog.ComboBox1->setCurrentIndex(finishAction);
                chosen = true;
                dialog.Button1->click();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        window().ui().Btn_cdfk->click();
        return chosen && fixture->pubdata.studyState().autoSwitchMode;
    }

    // Shows the program the way it starts: its first show loads the home page, the platform's.
    bool showOnHomePage()
    {
        if (!fixture->dbase.saveMainURL(platform.baseUrl().toString()))
            return false;
        window().show();
        return waitForPage(window().tabs().tabView(0), platform.baseUrl());
    }
    const PageAccess &pages() { return fixture->automation->pageAccess(); }

    // Stores the demonstration student for the platform's login page and logs it in with
    // "一键登陆" and its "登陆", as a person would. True once the platform has the student in.
    bool oneClickLogin(int timeoutMs = 20000)
    {
        const SimStudentAccount account = SimOptions::demoStudent();
        if (!fixture->dbase.insertStudent(
                StudentRecord {account.name, platform.loginUrl().toString(), account.id, account.password, 600}))
            return false;
        Tfrm_onelog &login = fixture->automation->loginDialog();
        QTimer::singleShot(0, &login, [&login] { login.Btn_log->click(); });
        window().ui().Btn_onelog->click();
        return waitUntil([&] { return this->student()[QStringLiteral("loggedIn")].toBool(); }, timeoutMs);
    }

    // Logs the demonstration student in through the platform's own form, as a person would.
    bool logIn()
    {
        WebView *tab = window().tabs().tabView(0);
        tab->load(platform.loginUrl());
        if (!waitForPage(tab, platform.loginUrl()))
            return false;
        const SimStudentAccount student = SimOptions::demoStudent();
        const PageDocument form = pages().TabDocument(0);
        pages().SetInputValue(pages().PageElement(form, QStringLiteral("tbx_UserID")), student.id);
        pages().SetInputValue(pages().PageElement(form, QStringLiteral("tbx_UserName")), student.name);
        pages().SetInputValue(pages().PageElement(form, QStringLiteral("tbx_Password")), student.password);
        QSignalSpy loaded(tab, &WebView::documentComplete);
        // The click submits the form: the page starts its next load before it answers.
        guardedStep([&] { pages().ClickElement(pages().PageElement(form, QStringLiteral("btn_Login"))); });
        if (loaded.isEmpty() && !loaded.wait(20000))
            return false;
        return waitUntil([&] { return this->student()[QStringLiteral("loggedIn")].toBool(); }, 10000);
    }

    // On the student's own page after the login, follows its link into the learning space (unless
    // the page opens it by itself), which the platform opens as a new window: tab page 1, with the
    // course table in its first frame.
    bool enterLearningSpace()
    {
        if (!waitForPage(window().tabs().tabView(0), platform.url(QStringLiteral("/Space/Default.aspx"))))
            return false;
        // A platform that opens the learning space by itself offers no link into it.
        if (!platform.options().spaceOpensItself) {
            const PageDocument space = pages().TabDocument(0);
            if (!guardedStep(
                    [&] { pages().ClickElement(pages().PageElement(space, QStringLiteral("hyStudySpace"))); }))
                return false;
        }
        return waitUntil(
            [&] {
                bool shown = false;
                guardedStep([&] {
                    const QString text = pages().BodyText(pages().Document(pages().FrameBrowser(1, 0)));
                    shown = text.contains(QStringLiteral("课程名称")) && text.contains(QStringLiteral("调查问卷"));
                });
                return shown;
            },
            20000);
    }

    // Opens a course's first lecture from its course page in tab page 0: the platform opens the
    // player as a new window, which becomes tab page 1.
    bool openLecture(int course)
    {
        const QUrl coursePage = platform.url(QStringLiteral("/Study/Course.aspx?id=%1").arg(course));
        window().tabs().tabView(0)->load(coursePage);
        if (!waitForPage(window().tabs().tabView(0), coursePage))
            return false;
        const PageDocument page = pages().TabDocument(0);
        for (int k = 0; k < pages().LinkCount(page); ++k) {
            const PageElementRef link = pages().LinkAt(page, k);
            const QString text = pages().ElementText(link);
            if (text.contains(QStringLiteral("第")) && text.contains(QStringLiteral("讲"))) {
                pages().ClickElement(link);
                return waitUntil(
                    [&] { return window().tabs().pageCount() == 2 && window().tabs().tabView(1)->isComplete(); },
                    20000);
            }
        }
        return false;
    }

    // The texts of the recoveries the watchdogs made; a run with nothing gone wrong has none.
    QStringList recoveries() const
    {
        QStringList texts;
        for (const RunJournal::Entry &entry : fixture->automation->journal().entries()) {
            if (entry.kind == RunJournal::Kind::Recovery)
                texts << entry.text;
        }
        return texts;
    }

    QJsonObject student() const { return platform.state()[QStringLiteral("students")].toArray()[0].toObject(); }
    QJsonObject course(int index) const
    {
        return student()[QStringLiteral("courses")].toArray()[index - 1].toObject();
    }

    SimPlatform platform;
    bool started = false;
    std::unique_ptr<WindowFixture> fixture;
};
