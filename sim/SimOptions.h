#pragma once

#include "SimNetFaultKind.h"
#include "SimStudentAccount.h"

#include <QList>
#include <QString>
#include <QStringList>

// Everything the simulated platform can be told on its command line. The same names work at run
// time through the control endpoint, so a script or a test can switch a fault on mid-run.
struct SimOptions {
    quint16 port = 0;                                   // 0: any free port
    QString host = QStringLiteral("www.varnelle.cn.localhost");
    double speed = 1.0;                                 // simulated seconds per real second
    // The study clock's seconds per second of the platform's time (see SimClock).
    double studySpeed = 1.0;
    quint16 controlPort = 0; // the port of the state view and the switches alone; 0: any free port
    quint32 seed = 1;

    int courses = 5;
    int chapters = 3;
    double chapterMinutes = 30.0;
    int spreadPercent = 0;   // chapter lengths vary by up to this much, chosen by the seed
    int finishedCourses = 0; // courses already studied to the end when the platform starts
    bool finishedAsPercent = false; // a finished course reads "100%" instead of "已完成"
    QList<SimStudentAccount> students = {demoStudent()};

    // Faults, all off by default.
    double stallAfterSeconds = 0; // the player's study clock stops this long after it opened
    bool alertOnSave = false;       // after the save's answer has come, once the click is over
    bool alertInSaveClick = false;  // inside the click on btnSavePos, before it returns
    bool confirmOnClose = false;
    bool confirmAtChapterEnd = false; // the player asks whether to go on once a chapter is full
    bool leaveQuestion = false;
    int slowPageMs = 0;           // simulated delay before every page is answered
    double expireAfterSeconds = 0; // sessions end this long after the login
    int missingStudyLinkRow = 0;  // course row (from 1) that offers no "学习课程" link
    bool studyLinkBeforeTable = false; // a "学习课程" link above the course table
    bool courseTableEmpty = false;     // the course table has its header row only
    bool withoutSurvey = false;        // the course-selection page never says "调查问卷"
    bool withoutLogout = false;        // no 退出 link and no logout address: sessions end by expiry only
    bool deadLogoutLink = false;       // the pages' 退出 leads to a missing page: sessions end by expiry only
    bool plainLectureLinks = false;    // no link of a course page has both "第" and "讲" in its text
    bool lecturesReversed = false;     // a course page lists its lectures last first
    // Lectures open the player into the window of this name (window.open with a name): the first
    // one makes the window, every later one loads into it. Empty: a new window for every lecture.
    QString playerWindow;
    // The student's own page opens the learning space by itself (its onload, into a window named
    // StudySpace) and has no link into it.
    bool spaceOpensItself = false;
    // The last chapter's end box has no hyNextWareLink (no way back to the course): a finished
    // course's player stays open at its full clock.
    bool lastChapterWithoutNext = false;
    // A look-alike of the platform: the login page asked for under any other name redirects to this
    // host (which the browser sends to this machine too, under .localhost), where the same login
    // page is served and whatever is posted to it is counted and taken for nothing. Empty: off.
    QString loginRedirectHost;
    QString spaceLinkText = QStringLiteral("进入学习空间"); // the student's own link into the learning space
    QString missingLoginInput;    // id of the login form element left out
    bool loginCaptcha = false;    // the login page asks for the code of a captcha image
    // The login page is one form over the whole page, the header's site search inside it, as
    // pages made of server-side forms are; otherwise the login box is a form of its own.
    bool loginPageForm = false;
    // The platform is too busy to log anybody in: the next so many logins (counted from when it
    // was switched on) are answered with its busy page, an alert and no form, and no session.
    int loginBusyTimes = 0;
    QString missingPlayerElement; // id of the player's button or link left out
    bool playerWithoutFrame = false; // the player shows its study time and courseware inline
    double lenInfoHoldSeconds = 0;   // LenInfoDiv shows its not-ready text this long after opening
    bool lenInfoHoldEmpty = false;   // that text is empty instead of "请稍候..."
    bool nextBoxUnstyled = false;    // divNextWareLink is shown by clearing its inline display
    // A page that stops answering: this long after it opened, its script runs an endless loop. Each
    // strikes the first so many openings after it was switched on (0: every one), so that a page
    // loaded again after the first hang works as before.
    double playerHangSeconds = 0;
    int playerHangTimes = 1;
    double courseListHangSeconds = 0;
    int courseListHangTimes = 1;
    // A player window the platform closes: this long after it opened, the platform ends the
    // player on its side (its unsaved time is lost, its beats and saves are refused) and the page
    // asks the browser to close its window. The same counting of openings as the hangs.
    double playerCloseSeconds = 0;
    int playerCloseTimes = 1;
    // Saves that credit nothing although the player's clock goes on: from this many seconds of
    // the platform's time on, for the course of this row (from 1; 0: every course). The fault is
    // on when either is set.
    double uncreditedAfterSeconds = 0;
    int uncreditedCourse = 0;

    // The network going away (SimNetworkFault), in real seconds of the platform's steady clock:
    // one fault at a time, from the start or from when it is switched on; host-limited when
    // netHost names a host (lower case), otherwise for every connection.
    SimNetFaultKind netFault = SimNetFaultKind::None;
    double netFaultSeconds = 0;
    QString netHost;

    bool showHelp = false;

    static SimStudentAccount demoStudent();
    static SimOptions fromArguments(const QStringList &arguments, QString *error);
    static QString helpText();

    // Sets one option by its command-line name (without the dashes); false with a reason when the
    // name is unknown or the value does not fit.
    bool set(const QString &name, const QString &value, QString *error);
    static QStringList runtimeNames();

    // Whether a save made at this moment of the platform's time credits the course (from 0).
    bool credits(int course, qint64 simMs) const;
};
