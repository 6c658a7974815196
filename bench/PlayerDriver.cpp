/*
 * Takes a page from the login form to a player whose clock moves, and prints the lines that a
 * measuring program waits for. The waits run nested event loops, so the page keeps loading and
 * timers keep firing while a caller is blocked. Page state is read by running small scripts
 * through evaluate(), which waitForPath() and clockRunning() repeat under waitUntil(). Since a
 * page can be destroyed during such a loop, those two hold it by a guarded pointer.
 */
#include "PlayerDriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace PlayerDriver {

Arguments parse(const QCoreApplication &app, bool program)
{
    QCommandLineParser parser;
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Login page."), QStringLiteral("url"));
    const QCommandLineOption student(
        QStringLiteral("student"), QStringLiteral("ID,NAME,PASSWORD."), QStringLiteral("account"));
    const QCommandLineOption folder(
        QStringLiteral("folder"), QStringLiteral("Program folder."), QStringLiteral("path"));
    const QCommandLineOption sceneGraph(QStringLiteral("scene-graph"), QStringLiteral("software or opengl."),
        QStringLiteral("name"), QStringLiteral("software"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"), QStringLiteral("PNG of the screen."), QStringLiteral("path"));
    const QCommandLineOption stage(QStringLiteral("stage"), QStringLiteral("home, pages or player."),
        QStringLiteral("name"), QStringLiteral("player"));
    const QCommandLineOption speed(QStringLiteral("speed"), QStringLiteral("Speed-up of the program's timings."),
        QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption window(QStringLiteral("window"),
        QStringLiteral("shown or minimised, once the player runs."), QStringLiteral("state"), QStringLiteral("shown"));
    parser.addOptions({login, student, folder, sceneGraph, screenshot, stage, speed, window});
    // Ends the process itself on an unknown option or a missing value, so a.error below covers
    // only values that do not fit.
    parser.process(app);

    Arguments a;
    a.login = QUrl(parser.value(login));
    // Exactly three parts are required, so none of them can contain a comma: "1,Li,a,b" gives four
    // and is rejected.
    const QStringList account = parser.value(student).split(QLatin1Char(','));
    if (account.size() == 3) {
        a.studentId = account[0];
        a.studentName = account[1];
        a.password = account[2];
    }
    a.folder = parser.value(folder);
    if (!a.folder.isEmpty() && !a.folder.endsWith(QLatin1Char('/')))
        a.folder += QLatin1Char('/');
    a.sceneGraph = parser.value(sceneGraph);
    a.screenshot = parser.value(screenshot);
    a.stage = parser.value(stage);
    // Text that is no number becomes 0, which the range check below rejects. That check is written
    // as a negation so that NaN fails it as well.
    a.speed = parser.value(speed).toDouble();
    a.minimised = parser.value(window) == QLatin1String("minimised");
    if (!a.login.isValid() || account.size() != 3)
        a.error = QStringLiteral("--login URL and --student ID,NAME,PASSWORD are required");
    else if (program && a.folder.isEmpty())
        a.error = QStringLiteral("--folder is required");
    else if (a.sceneGraph != QLatin1String("software") && a.sceneGraph != QLatin1String("opengl"))
        a.error = QStringLiteral("--scene-graph is software or opengl");
    else if (!QStringList {QStringLiteral("home"), QStringLiteral("pages"), QStringLiteral("player")}.contains(a.stage))
        a.error = QStringLiteral("--stage is home, pages or player");
    else if (!a.minimised && parser.value(window) != QLatin1String("shown"))
        a.error = QStringLiteral("--window is shown or minimised");
    else if (!(a.speed >= 1 && a.speed <= 1000))
        a.error = QStringLiteral("--speed is a factor from 1 to 1000");
    return a;
}

// The condition is looked at every 100 ms. It may run an event loop of its own, as the one in
// waitForPath() does, so the limit can be overrun by the time such a call takes.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(100);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more, so that a condition that came true just before the limit still counts.
    return done();
}

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    // The answer may come after the time limit, when this frame is gone: share what it fills.
    struct Answer {
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        if (answer->loop)
            answer->loop->quit();
    });
    loop.exec();
    // Still the default, invalid QVariant when the time limit ended the loop.
    return answer->value;
}

bool waitForPath(QWebEnginePage *page, const QString &path, int timeoutMs)
{
    // Becomes null if the page is destroyed while the loop runs. The wait then goes on to its
    // limit and answers false.
    QPointer<QWebEnginePage> guard(page);
    return waitUntil(
        [&] {
            // The path is compared first, so no script runs on a page that is not the wanted one.
            // The 2 s limit keeps one unanswered script from using up the whole wait.
            return guard && guard->url().path().compare(path, Qt::CaseInsensitive) == 0
                && evaluate(guard, QStringLiteral("document.readyState"), 2000).toString() == QLatin1String("complete");
        },
        timeoutMs);
}

QString logInScript(const Arguments &arguments)
{
    // Makes a JavaScript string literal. Backslashes are doubled before quotes are escaped: o'k
    // becomes 'o\'k'. In the other order the backslash added for the quote would be doubled too,
    // and the quote would end the literal.
    auto quoted = [](const QString &text) -> QString {
        QString escaped = text;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    };
    // The three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a name containing "%3" would have the password put into it.
    return QStringLiteral("document.getElementById('tbx_UserID').value = %1;"
                          "document.getElementById('tbx_UserName').value = %2;"
                          "document.getElementById('tbx_Password').value = %3;"
                          "document.getElementById('btn_Login').click(); true")
        .arg(quoted(arguments.studentId), quoted(arguments.studentName), quoted(arguments.password));
}

bool logIn(QWebEnginePage *page, const Arguments &arguments)
{
    if (!waitForPath(page, arguments.login.path(), 60000))
        return false;
    // The script's result is not used: whether the login worked is judged by the page that
    // follows. Each of the two waits may take 60 s.
    evaluate(page, logInScript(arguments));
    return waitForPath(page, QStringLiteral("/Space/Default.aspx"), 60000);
}

QString studyTimeScript()
{
    // The text is in the first frame of the player page. A frame that is absent, not ready or not
    // accessible gives an empty string, which isStudyTime() rejects, so callers can simply ask
    // again.
    return QStringLiteral("(function () { try { var d = frames[0].document.getElementById('LenInfoDiv');"
                          " return d ? d.textContent : ''; } catch (e) { return ''; } })()");
}

bool isStudyTime(const QString &text)
{
    // Needs hours, minutes and seconds followed by a slash: "0:12:05/" at the start matches,
    // "12:05/" does not.
    static const QRegularExpression studied(QStringLiteral("^\\d+:\\d\\d:\\d\\d/"));
    return studied.match(text).hasMatch();
}

QUrl playerUrl(const QUrl &login)
{
    // Starts from the login address to keep its scheme, host and port.
    QUrl player = login;
    player.setPath(QStringLiteral("/Study/Player.aspx"));
    player.setQuery(QStringLiteral("course=1&ware=1"));
    return player;
}

bool clockRunning(QWebEnginePage *player, int timeoutMs)
{
    QPointer<QWebEnginePage> guard(player);
    QString first;
    return waitUntil(
        [&] {
            if (!guard)
                return false;
            const QString text = evaluate(guard, studyTimeScript(), 2000).toString();
            if (!isStudyTime(text))
                return false;
            // The first valid text is the reference and a later one must differ from it. With
            // "0:00:01/" first, the wait ends once "0:00:02/" is read. A clock that stands still
            // runs into the limit.
            if (first.isEmpty())
                first = text;
            return text != first;
        },
        timeoutMs);
}

QString openFirstChapterScript()
{
    // Without a matching link the script throws before it reaches true, so evaluate() gives an
    // invalid value.
    return QStringLiteral("document.querySelector('#gvWareList a[target=_blank]').click(); true");
}

QString sceneGraphName()
{
    // Asked of the scene graphs that draw the web views, not of the setting: that is what runs.
    QStringList names;
    for (QWindow *window : QGuiApplication::allWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        // Skips windows that are not Qt Quick windows and those without a renderer.
        if (!quick || !quick->rendererInterface())
            continue;
        QString name;
        switch (quick->rendererInterface()->graphicsApi()) {
        case QSGRendererInterface::Software:
            name = QStringLiteral("software");
            break;
        case QSGRendererInterface::OpenGL:
            name = QStringLiteral("opengl");
            break;
        default:
            name = QStringLiteral("other");
            break;
        }
        // Each backend is named once, so two software windows give "software" and a mixed process
        // gives both names joined by a plus sign.
        if (!names.contains(name))
            names << name;
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+'));
}

void announceReady(const Arguments &arguments)
{
    if (!arguments.screenshot.isEmpty()) {
        // Two pictures two seconds apart: a clock that reaches the screen shows two times in them.
        QString later = arguments.screenshot;
        // "/tmp/a.png" becomes "/tmp/a-later.png", and a name without that ending gets the suffix
        // at its end.
        later.insert(later.endsWith(QLatin1String(".png")) ? later.size() - 4 : later.size(), QLatin1String("-later"));
        for (const QString &path : {arguments.screenshot, later}) {
            QEventLoop wait;
            // The first picture waits 3 s for the player to be drawn, the second another 2 s.
            QTimer::singleShot(path == later ? 2000 : 3000, &wait, &QEventLoop::quit);
            wait.exec();
            QScreen *screen = QGuiApplication::primaryScreen();
            // A picture that cannot be kept is only reported on stderr. The ready line is still
            // printed, so the measurement goes on.
            if (!screen || !screen->grabWindow(0).save(path))
                fail(QStringLiteral("cannot keep the screen in ") + path);
        }
    }
    std::printf("player open; scene graph: %s\n", qPrintable(sceneGraphName()));
    // Stdout is buffered in blocks when it goes to a pipe, so without the flush the waiting
    // program would see the line late. The other announcements flush for the same reason.
    std::fflush(stdout);
}

void minimiseIfAsked(QWidget *window, const Arguments &arguments)
{
    if (arguments.minimised)
        window->showMinimized();
}

void announceHomeFinished()
{
    std::printf("home page finished\n");
    std::fflush(stdout);
}

void announcePagesOpen()
{
    std::printf("pages open\n");
    std::fflush(stdout);
}

QUrl courseListUrl(const QUrl &login)
{
    QUrl url = login;
    url.setPath(QStringLiteral("/Study/CourseList.aspx"));
    // Drops whatever query the login address carried.
    url.setQuery(QString());
    return url;
}

// Only reports: it neither ends the process nor sets an exit code, so the caller must decide how
// to go on.
void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::fflush(stderr);
}

} // namespace PlayerDriver
