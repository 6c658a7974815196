/*
 * Turns option names and values, from the command line or one at a time, into the fields of a
 * SimOptions. The table kOptions drives it: fillParser builds the command-line parser from it,
 * fromArguments walks it and hands each given value to set(), and runtimeNames() filters it down
 * to what may change later. set() judges one value by itself; rules that tie two options together,
 * such as finished courses against courses, are checked in fromArguments once every option has
 * been applied. Failures travel as a false result plus a text, and nothing here prints or exits.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One row of kOptions. The row makes an option known to the parser, the help and the run-time
// list, but its effect lives in the branch of SimOptions::set() that compares against the same
// name, so a new option needs both.
struct OptionInfo {
    // Written without the leading dashes, which is the form set(), kStartOnly and netFaultNamed
    // compare with; set() puts the dashes back in its error texts.
    const char *name;
    // Besides naming the value in the help, this decides in fillParser whether the parser demands
    // a value, and in fromArguments whether values are read or one empty string stands in for
    // them.
    const char *valueName; // nullptr for a flag
    // UTF-8, since several descriptions quote Chinese page texts; fillParser therefore decodes it
    // with fromUtf8, while plain ASCII names go through fromLatin1.
    const char *description;
};

// One table serves the parser, the help text and the run-time control endpoint.
constexpr OptionInfo kOptions[] = {
    {"port", "PORT", "TCP port on 127.0.0.1 (and ::1); 0 picks a free one. Default 0."},
    {"host", "HOST", "Host name used in the printed address. Default www.varnelle.cn.localhost."},
    {"control-port", "PORT", "TCP port on 127.0.0.1 (and ::1) that serves /__sim/state and /__sim/control alone and that no network fault touches; 0 picks a free one. Default 0."},
    {"speed", "FACTOR", "Speed of the platform's clocks: simulated seconds per real second. Default 1."},
    {"study-speed", "FACTOR", "Speed of a counting player's study clock over the platform's time: what the player shows as studied, what its saves credit and when its chapter is full run this many times faster, while sessions and their expiry, page delays, the faults' timings and the dropping of a player that stopped reporting keep the platform's time. Default 1."},
    {"seed", "N", "Seed for course names, lengths and finished courses. Default 1."},
    {"courses", "N", "Number of courses of every student (1-20). Default 5."},
    {"chapters", "N", "Number of chapters (lectures) of every course (1-30). Default 3."},
    {"chapter-minutes", "M", "Required study time of one chapter in minutes, decimals allowed. Default 30."},
    {"spread", "PERCENT", "Chapter lengths vary by up to this percentage, chosen by the seed (0-90). Default 0."},
    {"finished", "N", "Courses already studied to the end at start, chosen by the seed. Default 0."},
    {"finished-label", "done|percent", "Progress text of a finished course: done = 已完成, percent = 100%. Default done."},
    {"student", "ID,NAME,PASSWORD", "A student the platform knows; repeat for more. Default 110101199001011234,王小明,demo123."},
    {"stall-after", "SECONDS", "Fault: the player's study clock stops this many simulated seconds after the player opened, until it is reloaded. 0 = off (default)."},
    {"alert-on-save", nullptr, "Fault: a click on btnSavePos raises an alert when the save's answer comes, after the click has returned (asynchronously)."},
    {"alert-in-save-click", nullptr, "Fault: a click on btnSavePos saves synchronously and raises an alert before the click returns (inside the click handler)."},
    {"confirm-on-close", nullptr, "Fault: closing the end-of-chapter box (btnClose) asks for confirmation."},
    {"confirm-at-chapter-end", nullptr, "Fault: when a chapter's time is full the player asks (confirm) whether to go on to the next chapter; OK goes there, Cancel leaves the end-of-chapter box showing."},
    {"leave-question", nullptr, "Fault: the player asks before the page is left (beforeunload; browsers show it only after a click by hand)."},
    {"slow-ms", "MS", "Fault: every page is answered after this many simulated milliseconds. 0 = off (default)."},
    {"expire-after", "SECONDS", "Fault: a session ends this many simulated seconds after its login; every page then leads to the login page. 0 = off (default)."},
    {"missing-study-link", "ROW", "Fault: course row ROW (from 1) of the course table has no 学习课程 link. 0 = off (default)."},
    {"study-link-before-table", nullptr, "Fault: the course-selection page has one more 学习课程 link, above the course table (it opens the last course)."},
    {"empty-course-table", nullptr, "Fault: the course table has its header row only, no courses."},
    {"without-logout", nullptr, "Layout: the pages offer no 退出 link and the platform has no logout address; a session ends only by its expiry."},
    {"dead-logout-link", nullptr, "Fault: the pages offer 退出, but its address is missing (not found); a session ends only by its expiry."},
    {"without-survey", nullptr, "Fault: the course-selection page shows 课程名称 and 操作 but nowhere 调查问卷 (no questionnaire column)."},
    {"plain-lecture-links", nullptr, "Fault: a course page's lecture links read 进入学习; no link there has both 第 and 讲 in its text."},
    {"lectures-reversed", nullptr, "Fault: a course page lists its lectures last first (its first lecture link is the last lecture)."},
    {"player-window", "NAME", "Layout: lectures open the player into the window named NAME (window.open with that name): the first makes the window, every later lecture loads into it instead of a new window. Empty = a new window for every lecture (default)."},
    {"space-opens-itself", nullptr, "Layout: the student's own page opens the learning space by itself as a new window (named StudySpace) when it loads, and has no link into it."},
    {"last-chapter-without-next", nullptr, "Layout: the end box of a course's last chapter offers only btnClose, no hyNextWareLink: the finished course's player stays open at its full clock."},
    {"login-redirect-host", "HOST", "Fault: a look-alike host. The login page, asked for under any other name, redirects there (same port); the same login page is served under it, and whatever is posted to it is counted (lookAlikePosts) and logs nobody in. Empty = off (default)."},
    {"space-link-text", "TEXT", "Layout: the text of the student's own link into the learning space. Default 进入学习空间."},
    {"missing-login-input", "ID", "Fault: the login page lacks this element: tbx_UserID, tbx_UserName, tbx_Password or btn_Login."},
    {"login-captcha", nullptr, "Fault: the login page shows a captcha image (imgCaptcha) and asks for its code in one more field (tbx_Code); a login without the right code is refused."},
    {"login-page-form", nullptr, "Layout: the login page is one form over the whole page, the header's site search box (txtKeyword, btnSearch) inside it, as on platforms built from server-side forms; by default the login box is a form of its own beside the header's search form."},
    {"login-busy", "N", "Fault: the next N logins (counted from the start, or from when it was switched on) are turned down because the platform is busy: the answer raises alert('系统繁忙，请稍后再试。') before its doctype and shows the same text (lblError), with no login form and no session made. 0 = off (default)."},
    {"missing-player-element", "ID", "Fault: the course player lacks this element: btnSavePos, btnClose or hyNextWareLink (the control is still there for a person, without its id)."},
    {"player-without-frame", nullptr, "Fault: the course player has no frames; the study time (LenInfoDiv) and the courseware are part of the player's own page."},
    {"len-info-hold", "SECONDS", "Fault: LenInfoDiv keeps its not-ready text for this many simulated seconds after the player opened; no study time counts meanwhile. 0 = off (default)."},
    {"len-info-hold-text", "wait|empty", "The not-ready text of --len-info-hold: wait = 请稍候..., empty = nothing. Default wait."},
    {"next-box-unstyled", nullptr, "Fault: when the next chapter is offered, divNextWareLink is shown by clearing its inline display (empty) instead of setting it to block."},
    {"player-hang", "SECONDS", "Fault: this many simulated seconds after a course player opened, its page runs an endless script loop and answers nothing more (it stops reporting in, so its unsaved time is lost). Strikes the players of --player-hang-times. 0 = off (default)."},
    {"player-hang-times", "N", "How many player openings --player-hang strikes, counted from when it was switched on: a player loaded again after that works. 0 = every opening. Default 1."},
    {"course-list-hang", "SECONDS", "Fault: this many simulated seconds after the course-selection page (/Study/CourseList.aspx) was served, its page runs an endless script loop. Strikes the pages of --course-list-hang-times. 0 = off (default)."},
    {"course-list-hang-times", "N", "How many course-selection pages --course-list-hang strikes, counted from when it was switched on. 0 = every one. Default 1."},
    {"player-close", "SECONDS", "Fault: this many simulated seconds after a course player opened, the platform closes it: it ends that player on its side (unsaved time is lost; later reports and saves of that page are refused and credit nothing) and the page calls window.close(). Only a player opened anew studies again. Strikes the players of --player-close-times. 0 = off (default)."},
    {"player-close-times", "N", "How many player openings --player-close strikes, counted from when it was switched on. 0 = every opening. Default 1."},
    {"uncredited-after", "SECONDS", "Fault: saves made from this many simulated seconds of the platform's time on credit nothing (the time counted is lost), while the player's clock text keeps moving up to the chapter's length. With --uncredited-course, for that course only. 0 = off (default)."},
    {"uncredited-course", "ROW", "Fault: saves of the course in this row (from 1) credit nothing, as --uncredited-after (from the start when that is 0). 0 = every course (default)."},
    {"net-refuse", "SECONDS", "Network fault: for this many real seconds the platform's port refuses connections: its listening sockets (IPv4 and IPv6) are closed and every connection open on them is reset (RST); then it listens again on the same port. With --net-host, see there. 0 ends it now. One network fault at a time: a new one replaces the one on. 0 = off (default)."},
    {"net-reset", "SECONDS", "Network fault: for this many real seconds every connection is accepted and reset (RST) at once; the connections open when it begins are reset too. With --net-host, see there. 0 ends it now. 0 = off (default)."},
    {"net-hold", "SECONDS", "Network fault: for this many real seconds connections are accepted and never answered: nothing is read from them and nothing written, and each stays open until its client gives up, also after the fault has ended. Open keep-alive connections are held too from the start (their next requests get no answer). With --net-host, see there. 0 ends it now. 0 = off (default)."},
    {"net-host", "HOST", "The network faults strike only the requests for this host name (as the Host header gives it, in any letter case), and leave other hosts and the loopback address the control clients use (127.0.0.1, [::1]) alone. Such a fault cannot act before the request is read: the connection is accepted, and once a request for HOST has come it is reset (--net-refuse and --net-reset alike) or held (--net-hold). Empty = every connection (default)."},
};

// Options that describe the platform's make-up and cannot change once it runs.
const QStringList kStartOnly = {u"port"_s, u"control-port"_s, u"host"_s, u"speed"_s, u"study-speed"_s, u"seed"_s,
    u"courses"_s, u"chapters"_s, u"chapter-minutes"_s, u"spread"_s, u"finished"_s, u"student"_s};

// The network faults by their option names.
SimNetFaultKind netFaultNamed(const QString &name)
{
    if (name == "net-refuse"_L1)
        return SimNetFaultKind::Refuse;
    if (name == "net-reset"_L1)
        return SimNetFaultKind::Reset;
    if (name == "net-hold"_L1)
        return SimNetFaultKind::Hold;
    // None doubles as the answer "not a network fault option". set() and fromArguments both rely
    // on that to pick out the three kinds, so a new kind has to be added above to be recognised by
    // either.
    return SimNetFaultKind::None;
}

// Reads a whole number between low and high, both included. On failure *out is not written, which
// lets set() pass the address of a member directly and keep its old value when the text is
// refused.
bool readInt(const QString &text, int low, int high, int *out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // ok has to be tested along with the range: toInt gives 0 for text it cannot read or that
    // overflows an int, and 0 lies within many of the ranges used here. Without the test "abc" for
    // slow-ms (0 to 600000) would pass as 0.
    if (!ok || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool readDouble(const QString &text, double low, double high, double *out)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Three outcomes in two channels: the return value says whether the text was understood, *out
// whether the flag is on. Text that is neither a yes nor a no returns false and leaves the flag as
// it was.
bool readFlag(const QString &text, bool *out)
{
    const QString t = text.trimmed().toLower();
    // Empty text has to mean on, because fromArguments passes an empty string for a flag that was
    // given on the command line, where a flag carries no value.
    if (t.isEmpty() || t == "1"_L1 || t == "true"_L1 || t == "on"_L1 || t == "yes"_L1) {
        *out = true;
        return true;
    }
    // The off words matter to callers that pass a value with the name, as the run-time switches do
    // (NAME=VALUE); on the command line a flag can only be switched on.
    if (t == "0"_L1 || t == "false"_L1 || t == "off"_L1 || t == "no"_L1) {
        *out = false;
        return true;
    }
    return false;
}

// Used by both fromArguments and helpText, so the options that are accepted and the options that
// are described come from the same rows.
void fillParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        u"Simulated Varnelle training platform: serves the login page, the student's space, "
        "the course table, the course pages and the course player on loopback, with a state "
        "view at /__sim/state and run-time switches at /__sim/control."_s);
    // Adds the help option outside kOptions, so the loop in fromArguments never meets it and it is
    // asked for there by name. Because parse() is used and not process(), giving it neither prints
    // nor exits by itself.
    parser.addHelpOption();
    for (const OptionInfo &info : kOptions) {
        const QString name = QString::fromLatin1(info.name);
        const QString description = QString::fromUtf8(info.description);
        if (info.valueName)
            parser.addOption(QCommandLineOption(name, description, QString::fromUtf8(info.valueName)));
        else
            parser.addOption(QCommandLineOption(name, description));
    }
}

} // namespace

// The same three values are spelled out as the default in the description of "student" in
// kOptions. That description is plain text, so a change here has to be repeated there.
SimStudentAccount SimOptions::demoStudent()
{
    return {u"110101199001011234"_s, u"王小明"_s, u"demo123"_s};
}

// The names come in table order, and helpText prints them in that order. set() itself accepts the
// start-only names as well, as fromArguments needs it to; this list is what tells the two groups
// apart.
QStringList SimOptions::runtimeNames()
{
    QStringList names;
    for (const OptionInfo &info : kOptions) {
        const QString name = QString::fromLatin1(info.name);
        // An option is switchable at run time unless it is listed in kStartOnly, so a new row that
        // shapes the platform's make-up must be entered there too.
        if (!kStartOnly.contains(name))
            names << name;
    }
    return names;
}

// Finds the branch for the name, which parses the value and stores it in its member, and leaves
// the verdict in ok for the last line to turn into the result. A branch with a more telling
// message returns through fail() at once. *error is written only on failure, so a caller that
// reuses one string must go by the return value and not by whether the string is empty.
bool SimOptions::set(const QString &name, const QString &value, QString *error)
{
    // Returns false every time, so that a branch can write the message and leave in one statement.
    // For the name "speed" and the value "x" the text becomes "--speed: invalid value 'x'". A null
    // error only drops the text.
    auto fail = [&](const QString &why) {
        if (error)
            *error = u"--"_s + name + u": "_s + why;
        return false;
    };
    bool ok = true;
    if (name == "port"_L1) {
        // Read through an int because readInt needs one to write to; the bound of 65535 is the
        // largest quint16, so the cast afterwards loses nothing of an accepted value.
        int p = 0;
        ok = readInt(value, 0, 65535, &p);
        port = quint16(p);
    } else if (name == "control-port"_L1) {
        int p = 0;
        ok = readInt(value, 0, 65535, &p);
        controlPort = quint16(p);
    } else if (name == "study-speed"_L1) {
        // Zero and negative factors fall below the floor of 0.01 and are refused, as for "speed"
        // further down.
        ok = readDouble(value, 0.01, 10000, &studySpeed);
    } else if (netFaultNamed(name) != SimNetFaultKind::None) {
        double seconds = 0;
        // The ceiling of 1e6 seconds, about eleven and a half days, is 1e9 milliseconds, which
        // still fits the int a QTimer interval is given as.
        ok = readDouble(value, 0, 1e6, &seconds);
        // The three fault options share one pair of fields, so a positive time replaces whichever
        // fault was set before. For example, net-hold=30 stores Hold and 30, and a following
        // net-reset=5 stores Reset and 5.
        if (ok && seconds > 0) {
            netFault = netFaultNamed(name);
            netFaultSeconds = seconds;
        } else if (ok && netFault == netFaultNamed(name)) {
            // Reached for 0 only when the stored fault is of this very kind: with Hold stored,
            // net-reset=0 changes nothing and still succeeds, while net-hold=0 clears it.
            // SimNetworkFault::set treats a running fault by the same rule.
            netFault = SimNetFaultKind::None;
            netFaultSeconds = 0;
        }
    } else if (name == "net-host"_L1) {
        // A host name as a Host header gives it. The literal loopback address is what the control
        // clients ask for: a fault limited to it would strike them, so it is no name for a fault.
        const QString faulted = value.trimmed().toLower();
        const QHostAddress literal(faulted);
        if (!literal.isNull() && literal.isLoopback())
            return fail(u"the loopback address of the control clients cannot be faulted"_s);
        // The colon is not among the allowed characters, so "example.com:8080" is refused; the
        // host is compared without its port. Empty text passes, since all_of is true for an empty
        // range, and that is how the limit to one host is taken off again.
        ok = std::all_of(
            faulted.cbegin(), faulted.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'-'; });
        // Stored in lower case, the form in which SimNetworkFault::forRequest compares the host of
        // a request, letter for letter.
        if (ok)
            netHost = faulted;
    } else if (name == "host"_L1) {
        ok = !value.trimmed().isEmpty();
        host = value.trimmed();
    } else if (name == "speed"_L1) {
        ok = readDouble(value, 0.01, 10000, &speed);
    } else if (name == "seed"_L1) {
        bool parsed = false;
        // toUInt takes the whole unsigned 32-bit range, so seeds up to 4294967295 work, while a
        // negative number fails to parse.
        const uint s = value.trimmed().toUInt(&parsed);
        ok = parsed;
        seed = s;
    } else if (name == "courses"_L1) {
        ok = readInt(value, 1, 20, &courses);
    } else if (name == "chapters"_L1) {
        ok = readInt(value, 1, 30, &chapters);
    } else if (name == "chapter-minutes"_L1) {
        ok = readDouble(value, 0.01, 1440, &chapterMinutes);
    } else if (name == "spread"_L1) {
        ok = readInt(value, 0, 90, &spreadPercent);
    } else if (name == "finished"_L1) {
        // Bounded here only by 20, the most courses there can be, since the course count may still
        // change while options are being applied. fromArguments compares it with the actual count
        // at the end. The two course-row options, missing-study-link and uncredited-course, are
        // handled the same way.
        ok = readInt(value, 0, 20, &finishedCourses);
    } else if (name == "finished-label"_L1) {
        // Compared exactly, without trimming or folding case, so "Done" is refused. The two words
        // map onto one bool: percent is true, done is false.
        ok = value == "done"_L1 || value == "percent"_L1;
        if (ok)
            finishedAsPercent = value == "percent"_L1;
    } else if (name == "student"_L1) {
        // Exactly three parts are required, so a password cannot contain a comma: "1,Ann,a,b"
        // splits into four and is refused.
        const QStringList parts = value.split(u',');
        if (parts.size() != 3 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
            return fail(u"expected ID,NAME,PASSWORD"_s);
        // ID and name are trimmed but the password is kept as typed, spaces included, and it may
        // be empty. Each call adds a student to the list; dropping the ones already there is left
        // to fromArguments.
        students.append({parts[0].trimmed(), parts[1].trimmed(), parts[2]});
    } else if (name == "stall-after"_L1) {
        ok = readDouble(value, 0, 1e7, &stallAfterSeconds);
    } else if (name == "alert-on-save"_L1) {
        ok = readFlag(value, &alertOnSave);
    } else if (name == "alert-in-save-click"_L1) {
        ok = readFlag(value, &alertInSaveClick);
    } else if (name == "confirm-on-close"_L1) {
        ok = readFlag(value, &confirmOnClose);
    } else if (name == "confirm-at-chapter-end"_L1) {
        ok = readFlag(value, &confirmAtChapterEnd);
    } else if (name == "leave-question"_L1) {
        ok = readFlag(value, &leaveQuestion);
    } else if (name == "slow-ms"_L1) {
        ok = readInt(value, 0, 600000, &slowPageMs);
    } else if (name == "expire-after"_L1) {
        ok = readDouble(value, 0, 1e7, &expireAfterSeconds);
    } else if (name == "missing-study-link"_L1) {
        ok = readInt(value, 0, 20, &missingStudyLinkRow);
    } else if (name == "study-link-before-table"_L1) {
        ok = readFlag(value, &studyLinkBeforeTable);
    } else if (name == "empty-course-table"_L1) {
        ok = readFlag(value, &courseTableEmpty);
    } else if (name == "without-logout"_L1) {
        ok = readFlag(value, &withoutLogout);
    } else if (name == "dead-logout-link"_L1) {
        ok = readFlag(value, &deadLogoutLink);
    } else if (name == "without-survey"_L1) {
        ok = readFlag(value, &withoutSurvey);
    } else if (name == "plain-lecture-links"_L1) {
        ok = readFlag(value, &plainLectureLinks);
    } else if (name == "lectures-reversed"_L1) {
        ok = readFlag(value, &lecturesReversed);
    } else if (name == "player-window"_L1) {
        // A window name the page's script quotes: letters, digits and the underscore only.
        ok = std::all_of(value.cbegin(), value.cend(),
                         [](QChar c) { return c.isLetterOrNumber() || c == u'_'; })
            && !value.startsWith(u'_');
        // Names beginning with an underscore are refused above because window.open gives some of
        // them, such as _blank and _self, a meaning of their own, and the page would not get a
        // window of that name. Empty text passes both tests and brings back a new window for every
        // lecture.
        if (ok)
            playerWindow = value;
    } else if (name == "space-opens-itself"_L1) {
        ok = readFlag(value, &spaceOpensItself);
    } else if (name == "last-chapter-without-next"_L1) {
        ok = readFlag(value, &lastChapterWithoutNext);
    } else if (name == "login-redirect-host"_L1) {
        // The value is not trimmed here, so a space around the name makes it invalid. Empty text
        // passes and turns the redirect off.
        ok = std::all_of(value.cbegin(), value.cend(),
                         [](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'-'; });
        if (ok)
            loginRedirectHost = value.toLower();
    } else if (name == "space-link-text"_L1) {
        // Blank text is refused, as the link would have nothing to show, but text that passes is
        // stored untrimmed, with any spaces around it.
        ok = !value.trimmed().isEmpty();
        if (ok)
            spaceLinkText = value;
    } else if (name == "missing-login-input"_L1) {
        // The same list checks the value and fills the error message, so an element added here is
        // also offered there. The match is case-sensitive, and an empty value switches the fault
        // off.
        static const QStringList ids = {u"tbx_UserID"_s, u"tbx_UserName"_s, u"tbx_Password"_s,
                                        u"btn_Login"_s};
        ok = value.isEmpty() || ids.contains(value);
        if (ok)
            missingLoginInput = value;
        else
            return fail(u"expected one of "_s + ids.join(u", "_s));
    } else if (name == "login-captcha"_L1) {
        ok = readFlag(value, &loginCaptcha);
    } else if (name == "login-page-form"_L1) {
        ok = readFlag(value, &loginPageForm);
    } else if (name == "login-busy"_L1) {
        ok = readInt(value, 0, 1000000, &loginBusyTimes);
    } else if (name == "missing-player-element"_L1) {
        // Works as for missing-login-input, with the ids of the player's controls.
        static const QStringList ids = {u"btnSavePos"_s, u"btnClose"_s, u"hyNextWareLink"_s};
        ok = value.isEmpty() || ids.contains(value);
        if (ok)
            missingPlayerElement = value;
        else
            return fail(u"expected one of "_s + ids.join(u", "_s));
    } else if (name == "player-without-frame"_L1) {
        ok = readFlag(value, &playerWithoutFrame);
    } else if (name == "len-info-hold"_L1) {
        ok = readDouble(value, 0, 1e7, &lenInfoHoldSeconds);
    } else if (name == "len-info-hold-text"_L1) {
        ok = value == "wait"_L1 || value == "empty"_L1;
        if (ok)
            lenInfoHoldEmpty = value == "empty"_L1;
    } else if (name == "next-box-unstyled"_L1) {
        ok = readFlag(value, &nextBoxUnstyled);
    } else if (name == "player-hang"_L1) {
        ok = readDouble(value, 0, 1e7, &playerHangSeconds);
    } else if (name == "player-hang-times"_L1) {
        // 0 does not switch the fault off here but lets it strike every opening; it is the seconds
        // option beside it that turns the fault off with 0. The other -times options read 0 in the
        // same way.
        ok = readInt(value, 0, 1000000, &playerHangTimes);
    } else if (name == "course-list-hang"_L1) {
        ok = readDouble(value, 0, 1e7, &courseListHangSeconds);
    } else if (name == "course-list-hang-times"_L1) {
        ok = readInt(value, 0, 1000000, &courseListHangTimes);
    } else if (name == "player-close"_L1) {
        ok = readDouble(value, 0, 1e7, &playerCloseSeconds);
    } else if (name == "player-close-times"_L1) {
        ok = readInt(value, 0, 1000000, &playerCloseTimes);
    } else if (name == "uncredited-after"_L1) {
        ok = readDouble(value, 0, 1e7, &uncreditedAfterSeconds);
    } else if (name == "uncredited-course"_L1) {
        ok = readInt(value, 0, 20, &uncreditedCourse);
    } else {
        // Also where a row of kOptions ends up that has no branch above: the parser would accept
        // the option and this line would then refuse it.
        return fail(u"unknown option"_s);
    }
    return ok ? true : fail(u"invalid value '"_s + value + u"'"_s);
}

// Tells whether a save in this course at this time counts. course is an index from 0, whereas
// uncreditedCourse is a row from 1 with 0 for every course, hence the + 1 in the comparison: row 2
// is the course with index 1.
bool SimOptions::credits(int course, qint64 simMs) const
{
    if (uncreditedAfterSeconds <= 0 && uncreditedCourse <= 0)
        return true;
    // With a row chosen, the other courses are credited whatever the time, so this has to come
    // before the time is looked at.
    if (uncreditedCourse > 0 && course + 1 != uncreditedCourse)
        return true;
    // With 90 seconds set, a save at 89999 ms is still credited and one at 90000 ms is not. With
    // only a course chosen the limit is 0, so no time from 0 on is below it and that course is
    // uncredited from the start.
    return simMs < qint64(uncreditedAfterSeconds * 1000.0);
}

// Returns an options object in every case; after a failure it holds whatever had been applied
// until then. Success shows only in *error being empty, so a caller that passes null cannot tell
// the two apart. The list must begin with the program's name, which QCommandLineParser skips as it
// does for main's arguments.
SimOptions SimOptions::fromArguments(const QStringList &arguments, QString *error)
{
    SimOptions options;
    QCommandLineParser parser;
    fillParser(parser);
    // parse() reports a bad command line by its result, whereas process() would print the message
    // and end the program, leaving the caller no say.
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        if (error)
            *error = u"unexpected argument: "_s + parser.positionalArguments().constFirst();
        return options;
    }
    // Only noted for the caller. The remaining checks still run, so help asked for together with
    // an invalid value yields an error as well.
    options.showHelp = parser.isSet(u"help"_s);
    QString problem;
    int netFaults = 0;
    // Options are applied in table order, not in the order they were typed. Repeated values of one
    // option keep their typed order, so for a single-valued option the last one stands.
    for (const OptionInfo &info : kOptions) {
        const QString name = QString::fromLatin1(info.name);
        if (!parser.isSet(name))
            continue;
        // Without this count the fault furthest down the table would silently replace the others
        // in set(). Options are counted, not values: --net-hold given twice counts once, but two
        // different kinds are refused even if one of them is 0. The message names the second in
        // table order, so --net-hold with --net-reset blames --net-hold.
        if (netFaultNamed(name) != SimNetFaultKind::None && ++netFaults > 1) {
            if (error)
                *error = u"--"_s + name + u": one network fault at a time (--net-refuse, --net-reset, --net-hold)"_s;
            return options;
        }
        // Students named on the command line replace those the options started with. The list is
        // emptied once, before the loop over the values; doing it for each value would keep only
        // the last student.
        if (name == "student"_L1)
            options.students.clear();
        // A flag has no values to read, so the loop below would not run for it; the one empty
        // string makes it run once, and readFlag takes that as on.
        const QStringList values = info.valueName ? parser.values(name) : QStringList{QString()};
        for (const QString &value : values) {
            if (!options.set(name, value, &problem)) {
                if (error)
                    *error = problem;
                return options;
            }
        }
    }
    // Compared only now, when the course count is final: --courses 3 with --finished 3 passes and
    // with --finished 4 fails. The checks form one chain, so only the first that fails is
    // reported.
    if (options.finishedCourses > options.courses) {
        if (error)
            *error = u"--finished: more finished courses than courses"_s;
    } else if (options.missingStudyLinkRow > options.courses) {
        if (error)
            *error = u"--missing-study-link: no such course row"_s;
    } else if (options.uncreditedCourse > options.courses) {
        if (error)
            *error = u"--uncredited-course: no such course row"_s;
    } else if (error) {
        // Wipes any text the caller's string held before, since an empty string is the sign of
        // success.
        error->clear();
    }
    return options;
}

// Joins the parser's own option list, made from kOptions, with a longer explanation. The list of
// run-time switches inside it is generated, but the option, counter and field names in the prose
// are typed by hand and have to be kept in step when one is renamed.
QString SimOptions::helpText()
{
    QCommandLineParser parser;
    fillParser(parser);
    return parser.helpText()
        + u"\nThe address it serves on is printed as one line, and the control port's as the next:\n"
          "  varnelle-sim: serving http://www.varnelle.cn.localhost:PORT/\n"
          "  varnelle-sim: control http://127.0.0.1:CONTROLPORT/\n"
          "The control port serves /__sim/state and /__sim/control alone, and stays reachable through\n"
          "every network fault; the platform's port serves them too while no network fault is on.\n"
          "\nStudy time. The course player's clock runs on the server, only while the player is open,\n"
          "visible and ready, and only until the chapter's time is full. Time is credited only by a\n"
          "save: a click on btnSavePos, or the player's own save at the moment the chapter's time is\n"
          "full (the end-of-chapter box divNextWareLink appears after that save). Time not saved is\n"
          "lost when the player is reloaded or closed, or stops reporting (its heartbeat, every\n"
          "beatMs, is silent for dropAfterMs; both real milliseconds, in the state view). A student\n"
          "earns at most one second per second of wall time, however many players they have open.\n"
          "LenInfoDiv in frame 0 shows the progress as two clock times separated by '/': studied /\n"
          "chapter length, e.g. 0:12:30/0:45:00 (H:MM:SS, at most 8 characters after the '/';\n"
          "chapters are kept under 24 hours); it shows 请稍候... until the player is ready.\n"
          "With --study-speed the study clock runs faster than the platform's time: a counting player's\n"
          "clock, its saves' credit and its chapter's end go by it, and so does the rule of one second\n"
          "per second (a student earns at most study-speed seconds per second of the platform's time).\n"
          "\nState view: GET /__sim/state. Every course of every student, and each student as a whole,\n"
          "has a \"study\" object in milliseconds of the study clock (studySeconds in the state view\n"
          "tells it; at --study-speed 1 it is simSeconds): openMs (players open) = countedMs (the\n"
          "clock ran) + waitingMs (loading, or LenInfoDiv held) + hiddenMs + stalledMs + fullMs (the\n"
          "chapter's time was already full) + overlapMs (another player of the student had counted\n"
          "that time) + quietMs (silence beyond a live page); countedMs = savedMs (credited by saves)\n"
          "+ unsavedMs (held by open players) + lostMs (gone with players that left or went silent);\n"
          "lostMs = lostPageLeftMs (the page went away) + lostPlatformClosedMs (--player-close) +\n"
          "lostStoppedReportingMs (silent: a hang, a dead renderer) + lostSessionEndedMs (the session\n"
          "had ended) + lostSaveRefusedMs (--uncredited-*) + lostPastChapterMs (a save beyond the\n"
          "chapter's length). \"books\" has the same in minutes: playedMinutes, creditedMinutes,\n"
          "unsavedMinutes, lostMinutes and lostMinutesBy (pageLeft, platformClosed, stoppedReporting,\n"
          "sessionEnded, saveRefused, pastChapter).\n"
          "Also lostPlayers, saves (btnSavePos) and chapterEndSaves. The counters count events since\n"
          "the start (saves, chapterEndSaves, alertsRaised, clickAlertsRaised, confirmsRaised,\n"
          "chapterEndConfirms, stalls, progressLost, lostSeconds, playersDropped, ...).\n"
          "\"network\" tells the network fault on: fault (refuse, reset, hold or empty), its host, msLeft\n"
          "(real milliseconds), the connections refused, reset and held since the start, and heldOpen\n"
          "(held ones their clients have not given up yet). refused counts the connections a refusal\n"
          "reset (those open when it began; for one host, those its requests came on); the attempts the\n"
          "closed port turned away never reach the platform and are not counted.\n"
          "\nRun-time switches: GET /__sim/control?NAME=VALUE with any of\n  "_s
        + runtimeNames().join(u", "_s)
        + u"\nand /__sim/control?action=stall (stop every open player's clock) or "
          "?action=expire (end every session now).\nSwitches that shape the player page take effect "
          "on players opened after them.\n"
          "\nPages that fail. A hang (--player-hang, --course-list-hang) is an endless loop in the\n"
          "page's own script: its renderer answers nothing until it is ended. A closed player\n"
          "(--player-close) is ended by the platform whether or not the browser closes its window;\n"
          "a page left standing shows its last clock text for good. Both strike only the first\n"
          "openings after they were switched on (the -times options), so a page opened again works.\n"
          "Uncredited saves (--uncredited-after, --uncredited-course) leave the course table as it\n"
          "was; the counters uncreditedSaves, playerHangs, courseListHangs and playersClosed tell\n"
          "how often each struck. heartbeats counts the players' reports, and refusedSaves the saves of\n"
          "players the platform no longer knows. A busy platform (--login-busy) answers a login with\n"
          "its busy page; busyRefusals counts them, and failedLogins counts them with the others.\n"
          "\nSeveral students. Each student studies in a session of their own, any number of them at\n"
          "once; a login ends no other session, of that student or another (overlappingLogins counts\n"
          "the logins made while another student was logged in). Every student in the state view has\n"
          "\"sessionCrossings\": mixedSessionRequests (requests whose cookies held a session of theirs\n"
          "and one of another student at once), foreignPlayerCalls (their players' reports, saves and\n"
          "beacons sent under another student's session: a report or a save so sent is answered as\n"
          "for a closed player) and foreignSessionLogins (their logins posted with another student's\n"
          "session still on); the counters of the same names add them up over all students.\n"
          "\nNetwork faults (--net-refuse, --net-reset, --net-hold) last real seconds, one at a time,\n"
          "from the start or from their switch. A fault limited to one host (--net-host)\n"
          "cannot act before the request is read, since only the request tells the host: the port\n"
          "goes on listening, and the connection a request for that host came on is reset (refuse\n"
          "and reset alike) or held. Connections held stay open, unanswered, until their clients\n"
          "give up.\n"_s;
}
