// The program for the end-to-end test of a run taken up after a kill: the main window and the
// automation put together as the program's own main() does, in a program folder and with a
// password key folder the test gives, and with the timings sped up by --speed to match the
// simulated platform. The test kills it and starts it again, so it runs in a process of its own.
//
// With --start-run it does once what a student does before leaving the computer: logs the stored
// student in with "一键登陆", enters the learning space, presses "自动换课", ticks every course
// and keeps "停止挂机". Without it, it does nothing but start: whatever it does then is its own.
// With --logged-in-first as well, the student is first logged in by hand through the platform's
// own form, so that "一键登陆" meets the platform logged in already.
// With --cancel-notice it presses "取消" on the notice of a kept run as soon as the notice shows.
// It reports on stdout, one line each:
//   notice N            the notice of a kept run shows N seconds
//   cancelled           "取消" has been pressed on it
//   run started         the run begun with --start-run is on
//   opened NAME         the run has clicked a course's own link
//   finished NAME       the run found a course finished
//   run ended           the run found no chosen course left; the finishing action comes next
//   journal KIND: TEXT  every record of the journal but plain status texts

#include "PageWaits.h"
#include "app/Application.h"
#include "app/MainLayout.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "app/ResumeNotice.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/GuardedStep.h"
#include "browser/MessageBoxes.h"
#include "browser/PageAccess.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "courses/RunResume.h"
#include "login/LoginDialog.h"
#include "store/Dbase.h"
#include "study/RunJournal.h"
#include "study/SystemShutdown.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool logInWithOneClick(ProgramAssembly &program)
{
    Tfrm_onelog &login = program.lane().automation().loginDialog();
    QTimer::singleShot(0, &login, [&login] { login.Btn_log->click(); });
    program.window().ui().Btn_onelog->click();
    return waitUntil(
        [&] {
            return program.window().tabs().tabView(0)->url().path().endsWith(QStringLiteral("/Space/Default.aspx"));
        },
        60000);
}

// As a person in the browser: the first stored student through the platform's own form.
bool logInByHand(ProgramAssembly &program)
{
    QStringList names;
    StudentRecord student;
    if (!program.dbase().listNames(names) || names.isEmpty() || !program.dbase().readStudent(names[0], student))
        return false;
    Tfrm_main &window = program.window();
    const PageAccess &pages = window.tabs().pageAccess();
    window.tabs().tabView(0)->load(QUrl(student.loginUrl));
    if (!waitForPage(window.tabs().tabView(0), QUrl(student.loginUrl), 60000))
        return false;
    const bool sent = guardedStep([&] {
        const PageDocument form = pages.TabDocument(0);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_UserID")), student.account);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_UserName")), student.name);
        pages.SetInputValue(pages.PageElement(form, QStringLiteral("tbx_Password")), student.password);
        pages.ClickElement(pages.PageElement(form, QStringLiteral("btn_Login")));
    });
    return sent
        && waitUntil(
            [&] { return window.tabs().tabView(0)->url().path().endsWith(QStringLiteral("/Space/Default.aspx")); },
            60000);
}

bool enterLearningSpace(ProgramAssembly &program)
{
    Tfrm_main &window = program.window();
    const PageAccess &pages = window.tabs().pageAccess();
    if (!waitUntilComplete(window.tabs().tabView(0), 60000))
        return false;
    if (!guardedStep(
            [&] { pages.ClickElement(pages.PageElement(pages.TabDocument(0), QStringLiteral("hyStudySpace"))); }))
        return false;
    return waitUntil(
        [&] {
            bool shown = false;
            guardedStep([&] {
                const QString text = pages.BodyText(pages.Document(pages.FrameBrowser(1, 0)));
                shown = text.contains(QStringLiteral("课程名称")) && text.contains(QStringLiteral("调查问卷"));
            });
            return shown;
        },
        60000);
}

bool startRun(ProgramAssembly &program)
{
    Tfrm_cdfk &dialog = program.lane().automation().courseDialog();
    bool chosen = false;
    // The course choice is modal: it is answered from the event loop it runs, as a person would.
    QObject::connect(
        &dialog, &Tfrm_cdfk::formShown, &dialog,
        [&dialog, &chosen] {
            for (int row = 0; row < dialog.CheckListBox1->count(); ++row)
                dialog.CheckListBox1->item(row)->setCheckState(Qt::Checked);
            dialog.ComboBox1->setCurrentIndex(0);
            chosen = true;
            dialog.Button1->click();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    program.window().ui().Btn_cdfk->click();
    return chosen && program.pubdata().studyState().autoSwitchMode;
}

} // namespace

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("path"));
    const QCommandLineOption keys(
        QStringLiteral("keys"), QStringLiteral("password key folder"), QStringLiteral("path"));
    const QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("platform speed"), QStringLiteral("factor"));
    const QCommandLineOption startRunOption(QStringLiteral("start-run"), QStringLiteral("log in and start the run"));
    const QCommandLineOption cancelNotice(QStringLiteral("cancel-notice"), QStringLiteral("cancel a resume notice"));
    const QCommandLineOption loggedInFirst(
        QStringLiteral("logged-in-first"), QStringLiteral("log in by hand before the one-click login"));
    parser.addOptions({folder, keys, speed, startRunOption, cancelNotice, loggedInFirst});
    parser.process(app);
    const double factor = parser.value(speed).toDouble();
    if (!parser.isSet(folder) || !parser.isSet(keys) || factor < 1) {
        std::fprintf(stderr, "resume_program: --folder, --keys and --speed are needed\n");
        return 2;
    }

    BrowserProfile profile;
    // A test never turns the machine off.
    struct NoShutdown : SystemShutdown {
        bool powerOff() override { return false; }
    } shutdown;
    int status = 0;
    {
        const Timings timings = Timings::atPlatformSpeed(factor);
        ProgramAssembly program(timings, profile.profile(),
            ProgramAssembly::Services {shutdown, parser.value(folder) + QLatin1Char('/'), parser.value(keys)});
        Tfrm_main &window = program.window();
        AutomationRoot &automation = program.lane().automation();
        QObject::connect(&automation.courseRun(), &CourseRun::courseOpened, &window,
            [](const QString &name) { say(QStringLiteral("opened ") + name); });
        QObject::connect(&automation.courseRun(), &CourseRun::courseFoundFinished, &window,
            [](const QString &name) { say(QStringLiteral("finished ") + name); });
        QObject::connect(&automation.courseRun(), &CourseRun::runEnded, &window,
            [] { say(QStringLiteral("run ended")); });
        RunJournal &journal = automation.journal();
        const auto tell = [&journal] {
            const RunJournal::Entry &entry = journal.entries().constLast();
            if (entry.kind != RunJournal::Kind::Status)
                say(QStringLiteral("journal ") + RunJournal::kindText(entry.kind) + QStringLiteral(": ") + entry.text);
        };
        QObject::connect(&journal, &RunJournal::entryAdded, &window, tell);
        QObject::connect(&journal, &RunJournal::lastEntryChanged, &window, tell);
        const bool cancel = parser.isSet(cancelNotice);
        QObject::connect(
            &automation.runResume(), &RunResume::countdown, &window, [&program, &window, cancel, timings](int seconds) {
                say(QStringLiteral("notice %1").arg(seconds));
                // Pressed from the event loop, as a person's click comes.
                if (cancel) {
                    QTimer::singleShot(0, &window, [&program, &window, timings] {
                        if (program.resumeNotice().isVisible()) {
                            program.resumeNotice().cancelButton()->click();
                            say(QStringLiteral("cancelled"));
                            // The moment the notice would have ended, from the program's own table:
                            // what the test waits for before it looks that nothing was done.
                            const Timings::ms left = timings.resumeNoticeWait + timings.resumeNoticeStep;
                            QTimer::singleShot(left, &window, [] { say(QStringLiteral("notice time over")); });
                        }
                    });
                }
            });

        program.start();
        if (parser.isSet(startRunOption)) {
            QTimer::singleShot(0, &window, [&] {
                if (!waitUntil([&] { return window.formShown() && window.tabs().tabView(0); }, 60000)
                    || (parser.isSet(loggedInFirst) && !logInByHand(program)) || !logInWithOneClick(program)
                    || !enterLearningSpace(program) || !startRun(program)) {
                    say(QStringLiteral("failed to start the run"));
                    QCoreApplication::exit(1);
                    return;
                }
                say(QStringLiteral("run started"));
            });
        }
        status = app.exec();
    }
    return status;
}
