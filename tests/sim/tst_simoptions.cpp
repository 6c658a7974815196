// The simulated platform's command line and the course catalogue its seed makes.

#include "SimCatalogue.h"
#include "SimOptions.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks how the simulator's settings are read and applied: a command line parsed into SimOptions,
// a single setting switched by name on an existing SimOptions, the rule that decides whether a
// save is credited, and the course list built from the options. Qt Test calls each private slot by
// itself and runs a slot once per row of the slot with the same name plus _data. The parsing tests
// go through the parse helper and read the error string as well as the fields. The other tests
// fill a default-constructed SimOptions by hand or through set(). Each test makes its own options,
// so no order between the tests matters.
class TestSimOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void everyOption();
    void studentsReplaceTheDemoStudent();
    void refused_data();
    void refused();
    void runtimeSwitches_data();
    void runtimeSwitches();
    void uncreditedSaves_data();
    void uncreditedSaves();
    void catalogueFollowsTheSeed();
    void chaptersStayUnderADay();
    void spreadAndFinishedCourses();
};

namespace {

// Puts a program name in front, because fromArguments takes a whole command line whose first entry
// is not an option. The tests then list only what a user would type after the name.
SimOptions parse(const QStringList &arguments, QString *error)
{
    return SimOptions::fromArguments(QStringList{u"varnelle-sim"_s} + arguments, error);
}

} // namespace

void TestSimOptions::defaults()
{
    // Starts with text in it, so the check below passes only if a successful parse clears the
    // string. An error left over from before would otherwise look like a new one.
    QString error = u"untouched"_s;
    const SimOptions o = parse({}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(o.port, quint16(0));
    QCOMPARE(o.host, u"www.varnelle.cn.localhost"_s);
    QCOMPARE(o.speed, 1.0);
    QCOMPARE(o.courses, 5);
    QCOMPARE(o.chapters, 3);
    QCOMPARE(o.chapterMinutes, 30.0);
    QCOMPARE(o.students.size(), 1);
    QCOMPARE(o.students[0].id, u"110101199001011234"_s);
    QCOMPARE(o.students[0].name, u"王小明"_s);
    QCOMPARE(o.students[0].password, u"demo123"_s);
    QVERIFY(!o.alertOnSave && !o.confirmOnClose && !o.leaveQuestion && !o.finishedAsPercent);
    QVERIFY(!o.alertInSaveClick && !o.confirmAtChapterEnd && !o.playerWithoutFrame && !o.nextBoxUnstyled);
    QCOMPARE(o.lenInfoHoldSeconds, 0.0);
    QVERIFY(!o.lenInfoHoldEmpty);
    QVERIFY(o.missingPlayerElement.isEmpty());
    QCOMPARE(o.stallAfterSeconds, 0.0);
    QCOMPARE(o.expireAfterSeconds, 0.0);
    QCOMPARE(o.slowPageMs, 0);
    // Rows count from 1 here, which leaves 0 free to mean that no row lacks its link.
    QCOMPARE(o.missingStudyLinkRow, 0);
    QVERIFY(o.missingLoginInput.isEmpty());
    QCOMPARE(o.playerHangSeconds, 0.0);
    QCOMPARE(o.courseListHangSeconds, 0.0);
    QCOMPARE(o.playerCloseSeconds, 0.0);
    // A hang or a closed window strikes one opening unless told otherwise.
    QCOMPARE(o.playerHangTimes, 1);
    QCOMPARE(o.courseListHangTimes, 1);
    QCOMPARE(o.playerCloseTimes, 1);
    // The first argument is a course index from 0, so 4 is the last of the five default courses.
    // The second is a study time in milliseconds: 100000000 is more than 27 hours, and still
    // credited.
    QVERIFY(o.credits(0, 0) && o.credits(4, 100000000));
    QVERIFY(!o.loginCaptcha);
    // A new window for every lecture, a link into the learning space, a way back from the last chapter.
    QVERIFY(o.playerWindow.isEmpty() && !o.spaceOpensItself && !o.lastChapterWithoutNext);
    QCOMPARE(o.spaceLinkText, u"进入学习空间"_s);
    QCOMPARE(o.loginBusyTimes, 0);
    // The study clock keeps the platform's time, the control port is any free one, the network
    // stays up.
    QCOMPARE(o.studySpeed, 1.0);
    QCOMPARE(o.controlPort, quint16(0));
    QCOMPARE(o.netFault, SimNetFaultKind::None);
    QCOMPARE(o.netFaultSeconds, 0.0);
    QVERIFY(o.netHost.isEmpty());
    QVERIFY(!o.showHelp);
}

void TestSimOptions::everyOption()
{
    // Used twice: parsed as one command line, then scanned below for the names that the help must
    // contain. An option added here gets both checks. The values must also fit each other, for
    // example --finished 1 and --uncredited-course 3 within --courses 3. Only one network fault
    // may be given, so --net-hold stands here and the other two are parsed on their own further
    // down.
    const QStringList arguments = {
        u"--port"_s, u"18080"_s, u"--host"_s, u"demo.varnelle.cn.localhost"_s, u"--speed"_s, u"12.5"_s,
        u"--seed"_s, u"42"_s, u"--courses"_s, u"3"_s, u"--chapters"_s, u"2"_s,
        u"--chapter-minutes"_s, u"0.5"_s, u"--spread"_s, u"20"_s, u"--finished"_s, u"1"_s,
        u"--finished-label"_s, u"percent"_s, u"--student"_s, u"1,甲,x"_s,
        u"--stall-after"_s, u"45"_s, u"--alert-on-save"_s, u"--confirm-on-close"_s,
        u"--leave-question"_s, u"--slow-ms"_s, u"1500"_s, u"--expire-after"_s, u"600"_s,
        u"--missing-study-link"_s, u"2"_s, u"--missing-login-input"_s, u"tbx_UserName"_s,
        u"--alert-in-save-click"_s, u"--confirm-at-chapter-end"_s, u"--missing-player-element"_s,
        u"hyNextWareLink"_s, u"--player-without-frame"_s, u"--len-info-hold"_s, u"12.5"_s,
        u"--len-info-hold-text"_s, u"empty"_s, u"--next-box-unstyled"_s,
        u"--player-hang"_s, u"90"_s, u"--player-hang-times"_s, u"0"_s, u"--course-list-hang"_s, u"2.5"_s,
        u"--course-list-hang-times"_s, u"3"_s, u"--player-close"_s, u"120"_s, u"--player-close-times"_s, u"2"_s,
        u"--uncredited-after"_s, u"600"_s, u"--uncredited-course"_s, u"3"_s, u"--login-captcha"_s,
        u"--player-window"_s, u"StudyPlayer"_s, u"--space-opens-itself"_s, u"--space-link-text"_s, u"进入学习中心"_s,
        u"--last-chapter-without-next"_s, u"--login-redirect-host"_s, u"varnelle.cn.evil.localhost"_s,
        u"--login-busy"_s, u"2"_s, u"--study-speed"_s, u"12"_s, u"--control-port"_s, u"18081"_s,
        u"--net-hold"_s, u"2.5"_s, u"--net-host"_s, u"WWW.Varnelle.cn.localhost"_s,
    };
    QString error;
    const SimOptions o = parse(arguments, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(o.port, quint16(18080));
    QCOMPARE(o.host, u"demo.varnelle.cn.localhost"_s);
    QCOMPARE(o.speed, 12.5);
    QCOMPARE(o.seed, 42u);
    QCOMPARE(o.courses, 3);
    QCOMPARE(o.chapters, 2);
    QCOMPARE(o.chapterMinutes, 0.5);
    QCOMPARE(o.spreadPercent, 20);
    QCOMPARE(o.finishedCourses, 1);
    QVERIFY(o.finishedAsPercent);
    QCOMPARE(o.stallAfterSeconds, 45.0);
    QVERIFY(o.alertOnSave && o.confirmOnClose && o.leaveQuestion);
    QCOMPARE(o.slowPageMs, 1500);
    QCOMPARE(o.expireAfterSeconds, 600.0);
    QCOMPARE(o.missingStudyLinkRow, 2);
    QCOMPARE(o.missingLoginInput, u"tbx_UserName"_s);
    QVERIFY(o.alertInSaveClick && o.confirmAtChapterEnd && o.playerWithoutFrame && o.nextBoxUnstyled);
    QCOMPARE(o.missingPlayerElement, u"hyNextWareLink"_s);
    QCOMPARE(o.lenInfoHoldSeconds, 12.5);
    QVERIFY(o.lenInfoHoldEmpty);
    QCOMPARE(o.playerHangSeconds, 90.0);
    // A count of 0 is a valid value and stands for every opening, not for none, so it must come
    // through the parser unchanged instead of falling back to the default of 1.
    QCOMPARE(o.playerHangTimes, 0);
    QCOMPARE(o.courseListHangSeconds, 2.5);
    QCOMPARE(o.courseListHangTimes, 3);
    QCOMPARE(o.playerCloseSeconds, 120.0);
    QCOMPARE(o.playerCloseTimes, 2);
    QCOMPARE(o.uncreditedAfterSeconds, 600.0);
    QCOMPARE(o.uncreditedCourse, 3);
    QVERIFY(o.loginCaptcha);
    QCOMPARE(o.playerWindow, u"StudyPlayer"_s);
    QVERIFY(o.spaceOpensItself && o.lastChapterWithoutNext);
    QCOMPARE(o.spaceLinkText, u"进入学习中心"_s);
    QCOMPARE(o.loginRedirectHost, u"varnelle.cn.evil.localhost"_s);
    QCOMPARE(o.loginBusyTimes, 2);
    QCOMPARE(o.studySpeed, 12.0);
    QCOMPARE(o.controlPort, quint16(18081));
    QCOMPARE(o.netFault, SimNetFaultKind::Hold);
    QCOMPARE(o.netFaultSeconds, 2.5);
    QCOMPARE(o.netHost, u"www.varnelle.cn.localhost"_s);
    // The other network faults, and their options in the help, which is where they are explained.
    for (const QString &option : {u"--net-refuse"_s, u"--net-reset"_s}) {
        const SimOptions other = parse({option, u"3"_s}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(other.netFault, option == "--net-refuse"_L1 ? SimNetFaultKind::Refuse : SimNetFaultKind::Reset);
        QCOMPARE(other.netFaultSeconds, 3.0);
        QVERIFY2(SimOptions::helpText().contains(option), qPrintable(option));
    }

    // Every option is documented in --help.
    const QString help = SimOptions::helpText();
    // Option names are told from values by their two leading dashes, so no value in the list may
    // begin that way.
    for (const QString &argument : arguments) {
        if (argument.startsWith(u"--"_s))
            QVERIFY2(help.contains(argument), qPrintable(argument));
    }
    // Help is only a flag in the result; parsing returns normally and leaves the showing of the
    // text to the caller.
    QVERIFY(parse({u"--help"_s}, &error).showHelp);
}

void TestSimOptions::studentsReplaceTheDemoStudent()
{
    QString error;
    const SimOptions o = parse({u"--student"_s, u"110101200001010011,张三,abc,1"_s}, &error);
    QVERIFY(!error.isEmpty()); // four parts: the password may not hold a comma

    // Blanks around the id and the name are cut off, while the blank inside the password "p w"
    // must survive, as it is part of the secret.
    const SimOptions two = parse({u"--student"_s, u" 1 , 张三 ,p w"_s, u"--student"_s, u"2,李四,q"_s}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two, not three: the first --student drops the built-in demo student, and the second one adds
    // to the list instead of replacing the first.
    QCOMPARE(two.students.size(), 2);
    QCOMPARE(two.students[0].id, u"1"_s);
    QCOMPARE(two.students[0].name, u"张三"_s);
    QCOMPARE(two.students[0].password, u"p w"_s);
    QCOMPARE(two.students[1].name, u"李四"_s);
}

// Each row is a command line that must fail, with a text its error must hold. That text is mostly
// the option's name, so that the user learns which one to correct.
void TestSimOptions::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << u"bogus"_s;
    QTest::newRow("stray argument") << QStringList{u"8080"_s} << u"8080"_s;
    QTest::newRow("port too large") << QStringList{u"--port"_s, u"70000"_s} << u"--port"_s;
    QTest::newRow("speed zero") << QStringList{u"--speed"_s, u"0"_s} << u"--speed"_s;
    QTest::newRow("speed not a number") << QStringList{u"--speed"_s, u"fast"_s} << u"--speed"_s;
    QTest::newRow("no courses") << QStringList{u"--courses"_s, u"0"_s} << u"--courses"_s;
    QTest::newRow("negative chapter length") << QStringList{u"--chapter-minutes"_s, u"-1"_s} << u"--chapter-minutes"_s;
    QTest::newRow("student without password") << QStringList{u"--student"_s, u"1,甲"_s} << u"--student"_s;
    QTest::newRow("finished label") << QStringList{u"--finished-label"_s, u"yes"_s} << u"--finished-label"_s;
    QTest::newRow("login element") << QStringList{u"--missing-login-input"_s, u"tbx_Foo"_s} << u"--missing-login-input"_s;
    // Each value is valid alone; only together do they fail, 3 finished out of 2. Such a check can
    // run only after the whole command line has been read, because the options may come in either
    // order.
    QTest::newRow("more finished than courses") << QStringList{u"--courses"_s, u"2"_s, u"--finished"_s, u"3"_s} << u"--finished"_s;
    QTest::newRow("player element") << QStringList{u"--missing-player-element"_s, u"btnSave"_s} << u"--missing-player-element"_s;
    // The id is a real one, but of another page: an element option accepts only the ids of the
    // page it changes.
    QTest::newRow("player element of the login page") << QStringList{u"--missing-player-element"_s, u"btn_Login"_s} << u"--missing-player-element"_s;
    QTest::newRow("negative hold") << QStringList{u"--len-info-hold"_s, u"-1"_s} << u"--len-info-hold"_s;
    QTest::newRow("hold text") << QStringList{u"--len-info-hold-text"_s, u"blank"_s} << u"--len-info-hold-text"_s;
    // No --courses is given, so the table has the default five rows and 6 is the first row past
    // its end.
    QTest::newRow("link row past the table") << QStringList{u"--missing-study-link"_s, u"6"_s} << u"--missing-study-link"_s;
    QTest::newRow("negative hang") << QStringList{u"--player-hang"_s, u"-5"_s} << u"--player-hang"_s;
    // The limit lies below 0, not below 1, because 0 is the valid count for every opening.
    QTest::newRow("negative hang count") << QStringList{u"--course-list-hang-times"_s, u"-1"_s} << u"--course-list-hang-times"_s;
    QTest::newRow("close, not a number") << QStringList{u"--player-close"_s, u"soon"_s} << u"--player-close"_s;
    QTest::newRow("busy logins, negative") << QStringList{u"--login-busy"_s, u"-1"_s} << u"--login-busy"_s;
    QTest::newRow("busy logins, not a count") << QStringList{u"--login-busy"_s, u"once"_s} << u"--login-busy"_s;
    QTest::newRow("uncredited course past the table") << QStringList{u"--uncredited-course"_s, u"6"_s} << u"--uncredited-course"_s;
    // The name is written into the page's markup: nothing but a plain window name.
    QTest::newRow("player window with a quote") << QStringList{u"--player-window"_s, u"a\"b"_s} << u"--player-window"_s;
    // HTML reserves target names that begin with an underscore: _blank opens a new window each
    // time, so it would not give the one named window this option is for.
    QTest::newRow("player window _blank") << QStringList{u"--player-window"_s, u"_blank"_s} << u"--player-window"_s;
    QTest::newRow("look-alike host with a path") << QStringList{u"--login-redirect-host"_s, u"evil.localhost/x"_s} << u"--login-redirect-host"_s;
    // A link whose text is only blanks would leave nothing on the page to see or to look for.
    QTest::newRow("blank way in") << QStringList{u"--space-link-text"_s, u" "_s} << u"--space-link-text"_s;
    QTest::newRow("study speed zero") << QStringList {u"--study-speed"_s, u"0"_s} << u"--study-speed"_s;
    // One more than a quint16 can hold. Converted without a range check it would wrap to 0, which
    // is the default and means any free port, so the mistake would go unnoticed.
    QTest::newRow("control port too large") << QStringList {u"--control-port"_s, u"65536"_s} << u"--control-port"_s;
    QTest::newRow("negative refusal") << QStringList {u"--net-refuse"_s, u"-1"_s} << u"--net-refuse"_s;
    // Both options are correct in themselves, so the error names the rule instead of one of them.
    QTest::newRow("two network faults") << QStringList {u"--net-reset"_s, u"5"_s, u"--net-hold"_s, u"5"_s}
                                        << u"one network fault at a time"_s;
    // The control clients' own address: a fault for it would cut them off.
    QTest::newRow("faulted host 127.0.0.1") << QStringList {u"--net-host"_s, u"127.0.0.1"_s} << u"--net-host"_s;
    QTest::newRow("faulted host ::1") << QStringList {u"--net-host"_s, u"::1"_s} << u"--net-host"_s;
    // The fault is tied to a host name alone; the port is not part of it.
    QTest::newRow("faulted host with a port") << QStringList {u"--net-host"_s, u"a.localhost:80"_s} << u"--net-host"_s;
}

void TestSimOptions::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentioned);
    QString error;
    parse(arguments, &error);
    // The parsed options are ignored, only the error counts. No row expects an empty text, so this
    // fails both when the command line was accepted without an error and when the error names
    // something else.
    QVERIFY2(error.contains(mentioned), qPrintable(error));
}

// Each row makes one call of set() on default options. The last column describes the switched
// fields afterwards; it is empty where the call was refused or where the value equals the default.
void TestSimOptions::runtimeSwitches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("faults"); // the switched faults, as text, after the call

    // A flag without a value means on, so a bare name is enough to switch it.
    QTest::newRow("flag on by itself") << u"player-without-frame"_s << QString() << true << u"noframe"_s;
    QTest::newRow("flag on") << u"next-box-unstyled"_s << u"on"_s << true << u"unstyled"_s;
    QTest::newRow("flag off") << u"alert-in-save-click"_s << u"0"_s << true << QString();
    QTest::newRow("flag, unreadable") << u"confirm-at-chapter-end"_s << u"maybe"_s << false << QString();
    QTest::newRow("player element") << u"missing-player-element"_s << u"btnClose"_s << true << u"missing=btnClose"_s;
    // For an element name an empty value means that nothing is missing, the opposite of an empty
    // value for a flag.
    QTest::newRow("player element cleared") << u"missing-player-element"_s << QString() << true << QString();
    QTest::newRow("player element, letter case") << u"missing-player-element"_s << u"btnclose"_s << false << QString();
    QTest::newRow("hold") << u"len-info-hold"_s << u"30"_s << true << u"hold=30"_s;
    QTest::newRow("hold, not a number") << u"len-info-hold"_s << u"soon"_s << false << QString();
    QTest::newRow("hold text") << u"len-info-hold-text"_s << u"empty"_s << true << u"empty"_s;
    QTest::newRow("player hang") << u"player-hang"_s << u"20"_s << true << u"hang=20x1"_s;
    // Only the count changes here: the text reads 0 seconds, 0 times. The hang stays off until its
    // seconds are set too.
    QTest::newRow("player hang, every opening") << u"player-hang-times"_s << u"0"_s << true << u"hang=0x0"_s;
    QTest::newRow("course list hang") << u"course-list-hang"_s << u"1.5"_s << true << u"listhang=1.5x1"_s;
    QTest::newRow("player close") << u"player-close"_s << u"45"_s << true << u"close=45x1"_s;
    QTest::newRow("player close, twice") << u"player-close-times"_s << u"2"_s << true << u"close=0x2"_s;
    QTest::newRow("player close, negative") << u"player-close"_s << u"-1"_s << false << QString();
    QTest::newRow("uncredited course") << u"uncredited-course"_s << u"2"_s << true << u"uncredited=0/2"_s;
    QTest::newRow("uncredited from") << u"uncredited-after"_s << u"300"_s << true << u"uncredited=300/0"_s;
    QTest::newRow("login captcha") << u"login-captcha"_s << u"yes"_s << true << u"captcha"_s;
    QTest::newRow("login page one form") << u"login-page-form"_s << u"on"_s << true << u"pageform"_s;
    QTest::newRow("busy logins") << u"login-busy"_s << u"1"_s << true << u"busy=1"_s;
    QTest::newRow("busy logins off") << u"login-busy"_s << u"0"_s << true << QString();
    // The word "on" is good for a flag but not for a count, which needs a number.
    QTest::newRow("busy logins, not a count") << u"login-busy"_s << u"on"_s << false << QString();
    QTest::newRow("network refused") << u"net-refuse"_s << u"20"_s << true << u"net=refuse/20"_s;
    QTest::newRow("network held, not a number") << u"net-hold"_s << u"long"_s << false << QString();
    // Zero seconds must leave neither a fault kind nor a time behind, so the expected text is
    // empty.
    QTest::newRow("network reset ended") << u"net-reset"_s << u"0"_s << true << QString();
    QTest::newRow("network faults for one host") << u"net-host"_s << u"A.localhost"_s << true << u"host=a.localhost"_s;
}

void TestSimOptions::runtimeSwitches()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, faults);
    // Without this a row that expects a refusal would also pass for a misspelt or removed name,
    // since set() would refuse that too.
    QVERIFY(SimOptions::runtimeNames().contains(name));
    SimOptions o;
    QString error;
    QCOMPARE(o.set(name, value, &error), accepted);
    // Compares two truth values, so it covers both sides: a refusal must name the option with its
    // dashes, and an accepted value must not leave such an error.
    QCOMPARE(error.contains(u"--"_s + name), !accepted);

    // Collects the fields that differ from their defaults into one text. A switch that also
    // changed another of these fields adds a word and fails the comparison. The words appear in
    // the order of the conditions below, which a row expecting several would have to follow.
    QStringList on;
    if (o.playerWithoutFrame)
        on << u"noframe"_s;
    if (o.nextBoxUnstyled)
        on << u"unstyled"_s;
    if (o.alertInSaveClick)
        on << u"clickalert"_s;
    if (o.confirmAtChapterEnd)
        on << u"endconfirm"_s;
    if (!o.missingPlayerElement.isEmpty())
        on << u"missing="_s + o.missingPlayerElement;
    if (o.lenInfoHoldSeconds > 0)
        on << u"hold="_s + QString::number(o.lenInfoHoldSeconds);
    if (o.lenInfoHoldEmpty)
        on << u"empty"_s;
    // The default count is 1, so a count alone is worth showing as well: player-hang at 20 gives
    // hang=20x1, player-hang-times at 0 gives hang=0x0.
    if (o.playerHangSeconds > 0 || o.playerHangTimes != 1)
        on << u"hang=%1x%2"_s.arg(o.playerHangSeconds).arg(o.playerHangTimes);
    if (o.courseListHangSeconds > 0 || o.courseListHangTimes != 1)
        on << u"listhang=%1x%2"_s.arg(o.courseListHangSeconds).arg(o.courseListHangTimes);
    if (o.playerCloseSeconds > 0 || o.playerCloseTimes != 1)
        on << u"close=%1x%2"_s.arg(o.playerCloseSeconds).arg(o.playerCloseTimes);
    if (o.uncreditedAfterSeconds > 0 || o.uncreditedCourse > 0)
        on << u"uncredited=%1/%2"_s.arg(o.uncreditedAfterSeconds).arg(o.uncreditedCourse);
    if (o.loginCaptcha)
        on << u"captcha"_s;
    if (o.loginPageForm)
        on << u"pageform"_s;
    if (o.loginBusyTimes > 0)
        on << u"busy=%1"_s.arg(o.loginBusyTimes);
    // The seconds are tested apart from the kind, so a time left over after the fault has ended
    // still shows.
    if (o.netFault != SimNetFaultKind::None || o.netFaultSeconds != 0)
        on << u"net=%1/%2"_s.arg(simNetFaultName(o.netFault)).arg(o.netFaultSeconds);
    if (!o.netHost.isEmpty())
        on << u"host="_s + o.netHost;
    QCOMPARE(on.join(u' '), faults);
}

void TestSimOptions::uncreditedSaves_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("course"); // row from 1, 0: every course
    QTest::addColumn<QString>("credited"); // rows 1 and 2, each at 299.999 s and at 300 s

    // Both values at 0 switch the rule off. If only the time were looked at, 0 would mean refused
    // from the very start.
    QTest::newRow("off") << 0.0 << 0 << u"1111"_s;
    QTest::newRow("every course from 300 s") << 300.0 << 0 << u"1010"_s;
    // Row 1 is credited at both moments, giving 11, and row 2 at neither, giving 00.
    QTest::newRow("course 2 from the start") << 0.0 << 2 << u"1100"_s;
    // Both conditions must hold for a refusal, so only the last of the four digits, course 2 at
    // 300 s, is 0.
    QTest::newRow("course 2 from 300 s") << 300.0 << 2 << u"1110"_s;
}

void TestSimOptions::uncreditedSaves()
{
    QFETCH(double, after);
    QFETCH(int, course);
    QFETCH(QString, credited);
    SimOptions o;
    o.uncreditedAfterSeconds = after;
    o.uncreditedCourse = course;
    QString seen;
    // The option counts courses from 1 but credits() takes an index from 0, so c = 1 is the course
    // that the option calls 2.
    for (int c = 0; c < 2; ++c) {
        // The last millisecond before the limit and the limit itself: the refusal begins exactly
        // at 300 s, not after it.
        for (qint64 at : {qint64(299999), qint64(300000)})
            seen += o.credits(c, at) ? u'1' : u'0';
    }
    QCOMPARE(seen, credited);
}

void TestSimOptions::catalogueFollowsTheSeed()
{
    SimOptions options;
    options.courses = 6;
    options.seed = 7;
    const QList<SimCourse> first = SimCatalogue::build(options);
    const QList<SimCourse> again = SimCatalogue::build(options);
    // Nothing but the seed changes, so any difference in the names below comes from it.
    options.seed = 8;
    const QList<SimCourse> other = SimCatalogue::build(options);

    QStringList names, sameSeed, otherSeed;
    for (int i = 0; i < 6; ++i) {
        names << first[i].name;
        sameSeed << again[i].name;
        otherSeed << other[i].name;
        QCOMPARE(first[i].chapters.size(), 3);
        // Four characters: the two signs, the number between them and the blank before the
        // chapter's own title. This holds only for one-digit chapter numbers.
        QCOMPARE(first[i].chapters[0].title.left(4), u"第1讲 "_s);
        // Three default chapters of 30 minutes make 5400000 ms. The sum is exact only while the
        // default options apply no spread to the lengths.
        QCOMPARE(first[i].requiredMs(), 3 * 30 * 60000);
    }
    QCOMPARE(sameSeed, names);
    QVERIFY(otherSeed != names);
    // A set drops duplicates, so six entries mean that no course name occurs twice in one
    // catalogue.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 6);
}

void TestSimOptions::spreadAndFinishedCourses()
{
    SimOptions options;
    options.courses = 8;
    options.chapters = 5;
    options.chapterMinutes = 10;
    options.spreadPercent = 30;
    options.finishedCourses = 3;
    const QList<SimCourse> courses = SimCatalogue::build(options);

    int finished = 0;
    QSet<qint64> lengths;
    for (const SimCourse &course : courses) {
        finished += course.finished() ? 1 : 0;
        // A course starts either finished or at nothing; none begins with part of its time
        // studied.
        QCOMPARE(course.progressText(false), course.finished() ? u"已完成"_s : u"0%"_s);
        for (const SimChapter &chapter : course.chapters) {
            // Ten minutes are 600000 ms, and 30 percent of that is 180000 ms either way, which
            // gives 420000 to 780000.
            QVERIFY(chapter.requiredMs >= 420000 && chapter.requiredMs <= 780000);
            // Lengths are whole seconds, the smallest unit the clock text can show.
            QCOMPARE(chapter.requiredMs % 1000, 0);
            lengths.insert(chapter.requiredMs);
        }
    }
    QCOMPARE(finished, 3);
    // Each course has five chapters, so more than five different lengths prove that the courses do
    // not all repeat the same five.
    QVERIFY(lengths.size() > 5);
}

void TestSimOptions::chaptersStayUnderADay()
{
    // The longest chapters the options allow still read as times of day in the progress text.
    SimOptions options;
    options.courses = 4;
    options.chapters = 10;
    options.chapterMinutes = 1440;
    // With this spread a chapter could reach 1440 * 1.9 = 2736 minutes, far more than a day, so
    // the builder has to cap it.
    options.spreadPercent = 90;
    qint64 longest = 0;
    for (const SimCourse &course : SimCatalogue::build(options)) {
        for (const SimChapter &chapter : course.chapters)
            longest = qMax(longest, chapter.requiredMs);
    }
    // The cap is one second less than a day: 86400000 - 1000. Equality shows both that no chapter
    // exceeds it and that at least one of the forty reaches it.
    QCOMPARE(longest, qint64(86399000));
    QCOMPARE(SimCourse::clockText(longest), u"23:59:59"_s);
    // The 999 ms are cut off, not rounded up to 0:45:01, so the text never shows a second that is
    // not complete. The hour has no leading zero.
    QCOMPARE(SimCourse::clockText(45 * 60000 + 999), u"0:45:00"_s);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
