// The program of the endurance run: the main window and the automation put together as the
// program's own main() does, at its own timings (Timings::defaults()). The window is minimised as
// soon as it is shown and stays so. Then it does once what a student does before leaving the
// computer: logs in through the platform's form in tab page 0, enters the learning
// space (tab page 1, the course table in its first frame), presses "自动换课", ticks every course,
// keeps the finishing action "停止挂机" and confirms. From then on nobody acts; it only reports on
// stdout, for bench_endurance:
//   run started                  the automatic run has begun
//   tick                         a keep-alive tick has ended (the harness tells a hang by their gap)
//   renderer PID                 the player's render process, whenever it is another one
//   finished NAME                the run found a course finished
//   journal KIND: TEXT           every record of the run's journal but plain status texts
//   status TEXT                  the plain status texts, with VARNELLE_ENDURANCE_STATUS set
//
// Started by bench_endurance; see bench/endurance.

#include "PlayerDriver.h"
#include "app/Application.h"
#include "app/MainLayout.h"
#include "app/MainWindow.h"
#include "app/ProgramAssembly.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/EngineSetup.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "courses/CourseDialog.h"
#include "courses/CourseRun.h"
#include "login/LoginDialog.h"
#include "store/Dbase.h"
#include "study/KeepAlive.h"
#include "study/RunJournal.h"
#include "study/SystemShutdown.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool enterLearningSpace(Tfrm_main &window)
{
    using namespace PlayerDriver;
    QWebEnginePage *space = window.tabs().tabView(0)->page();
    evaluate(space, QStringLiteral("document.getElementById('hyStudySpace').click(); true"));
    if (!waitUntil([&] { return window.tabs().pageCount() == 2; }, 60000))
        return false;
    const QString courseTable = QStringLiteral(
        "(function () { try { var t = frames[0].document.body.innerText;"
        " return t.indexOf('课程名称') >= 0 && t.indexOf('调查问卷') >= 0; } catch (e) { return false; } })()");
    return waitUntil(
        [&] {
            return window.tabs().pageCount() == 2
                && evaluate(window.tabs().tabView(1)->page(), courseTable, 2000).toBool();
        },
        60000);
}

// The student is stored and logged in with "一键登陆" and "登陆", as a student does: the program then
// knows whom to log in again when the platform ends the session.
bool logInWithOneClick(ProgramAssembly &program, const PlayerDriver::Arguments &arguments)
{
    StudentRecord student;
    student.name = arguments.studentName;
    student.loginUrl = arguments.login.toString();
    student.account = arguments.studentId;
    student.password = arguments.password;
    if (!program.dbase().insertStudent(student))
        return false;
    Tfrm_onelog &login = program.lane().automation().loginDialog();
    QTimer::singleShot(0, &login, [&login] { login.Btn_log->click(); });
    program.window().ui().Btn_onelog->click();
    return PlayerDriver::waitForPath(
        program.window().tabs().tabView(0)->page(), QStringLiteral("/Space/Default.aspx"), 60000);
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
    // The notice before the run.
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    program.window().ui().Btn_cdfk->click();
    return chosen;
}

} // namespace

int main(int argc, char *argv[])
{
    EngineSetup::prepareProcess();
    Application app(argc, argv);
    EngineSetup::applicationCreated();
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-assistant"));
    const PlayerDriver::Arguments arguments = PlayerDriver::parse(app, true);
    if (!arguments.error.isEmpty()) {
        PlayerDriver::fail(QStringLiteral("endurance_program: ") + arguments.error);
        return 2;
    }

    BrowserProfile profile;
    // A measurement never turns the machine off.
    struct NoShutdown : SystemShutdown {
        bool powerOff() override { return false; }
    } shutdown;
    int status = 0;
    {
        ProgramAssembly program(Timings::defaults(), profile.profile(), {shutdown, arguments.folder});
        Tfrm_main &window = program.window();
        if (!program.dbase().saveMainURL(arguments.login.toString())) {
            PlayerDriver::fail(QStringLiteral("endurance_program: cannot set the home page"));
            return 1;
        }
        AutomationRoot &automation = program.lane().automation();
        // Each tick also tells the render process of the player when it has changed, so that the
        // harness can end that one.
        QObject::connect(
            &automation.keepAlive(), &KeepAlive::keepAliveTickDone, &window, [&window, renderer = qint64(0)]() mutable {
                say(QStringLiteral("tick"));
                const qint64 pid
                    = window.tabs().pageCount() == 2 ? window.tabs().tabView(1)->page()->renderProcessPid() : 0;
                if (pid > 0 && pid != renderer) {
                    renderer = pid;
                    say(QStringLiteral("renderer %1").arg(pid));
                }
            });
        QObject::connect(&automation.courseRun(), &CourseRun::courseFoundFinished, &window,
            [](const QString &name) { say(QStringLiteral("finished ") + name); });
        RunJournal &journal = automation.journal();
        // A recovery or re-login that has just written its text to the status line turns that entry
        // into one of its own kind instead of adding one: both ways are told.
        // With VARNELLE_ENDURANCE_STATUS set, the status line's texts too, to see where a recovery's
        // time goes.
        const bool statusToo = qEnvironmentVariableIsSet("VARNELLE_ENDURANCE_STATUS");
        const auto tell = [&journal, statusToo] {
            const RunJournal::Entry &entry = journal.entries().constLast();
            if (entry.kind != RunJournal::Kind::Status)
                say(QStringLiteral("journal ") + RunJournal::kindText(entry.kind) + QStringLiteral(": ") + entry.text);
            else if (statusToo)
                say(QStringLiteral("status ") + entry.text);
        };
        QObject::connect(&journal, &RunJournal::entryAdded, &window, tell);
        QObject::connect(&journal, &RunJournal::lastEntryChanged, &window, tell);

        program.start();
        QTimer::singleShot(0, &window, [&] {
            window.setWindowState(window.windowState() | Qt::WindowMinimized);
            using namespace PlayerDriver;
            if (!waitUntil([&] { return window.formShown() && window.tabs().tabView(0); }, 60000)
                || !logInWithOneClick(program, arguments)) {
                fail(QStringLiteral("endurance_program: the login did not lead to the student's space"));
                QCoreApplication::exit(1);
            } else if (!enterLearningSpace(window)) {
                fail(QStringLiteral("endurance_program: the learning space did not show the course table"));
                QCoreApplication::exit(1);
            } else if (!startRun(program)) {
                fail(QStringLiteral("endurance_program: the course choice did not come"));
                QCoreApplication::exit(1);
            } else {
                say(QStringLiteral("run started"));
            }
        });
        status = app.exec();
    }
    return status;
}
