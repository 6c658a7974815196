#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QCoreApplication;
class QWebEnginePage;
class QWidget;

// What the two programs of the CPU study share: their command line, the login on the simulated
// platform and the wait for the player's clock. Only the way to the player differs between them.
namespace PlayerDriver {

struct Arguments {
    QUrl login; // the platform's login page
    QString studentId;
    QString studentName;
    QString password;
    QString folder; // program folder with sysfiles/dbase.kvq (the program only)
    QString sceneGraph; // "software" or "opengl" (the bare view only)
    QString screenshot; // where to keep what the X server shows once the player runs (and,
                        // with "-later" before ".png", what it shows two seconds after that)
    QString stage; // how far to go: "home" (the home page, finished), "pages" (the
                   // course-selection page and a player) or "player" (a running player)
    double speed = 1; // the program's timings run this many times faster (the program only)
    bool minimised = false; // the window is minimised once the player runs (--window minimised)
    QString error; // set when the command line does not fit
};
Arguments parse(const QCoreApplication &app, bool program);

// Runs the event loop until done() holds or timeoutMs has passed; answers done().
bool waitUntil(const std::function<bool()> &done, int timeoutMs);
// Runs a script in the page's own world and gives its value; invalid when no answer came in time.
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
// True once the page has finished loading an address whose path is path (case ignored).
bool waitForPath(QWebEnginePage *page, const QString &path, int timeoutMs);
// Fills the login form on the page and presses its button; true once the student's space shows.
bool logIn(QWebEnginePage *page, const Arguments &arguments);
// The script that fills the login form and presses its button (what logIn runs).
QString logInScript(const Arguments &arguments);
// The script that gives the player's study time text, and whether a text is one.
QString studyTimeScript();
bool isStudyTime(const QString &text);
// The first chapter's player on the platform whose login page is login.
QUrl playerUrl(const QUrl &login);
// True once the player on the page shows a study time that has moved on.
bool clockRunning(QWebEnginePage *player, int timeoutMs);
// The first link of the course page that opens a chapter in the player (a new window).
QString openFirstChapterScript();
// Which Qt Quick backends draw the web views of this process.
QString sceneGraphName();

// The line a start-up measurement waits for: the home page has finished in the first view.
void announceHomeFinished();
// The line a memory measurement waits for: the course-selection page and a running player are open.
void announcePagesOpen();
// The course-selection page of the platform whose login page is login.
QUrl courseListUrl(const QUrl &login);

// Minimises window when the command line asked for it (--window minimised), as a user does who
// leaves the program studying: the same call on both sides of the comparison.
void minimiseIfAsked(QWidget *window, const Arguments &arguments);

// The line the measuring program waits for; everything before it is start-up. Before it, the
// screen as the display server has it is kept when the command line asked for it, so that what
// reaches the screen can be looked at.
void announceReady(const Arguments &arguments);
void fail(const QString &why);

} // namespace PlayerDriver
