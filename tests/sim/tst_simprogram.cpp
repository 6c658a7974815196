// The varnelle-sim program as scripts use it: its line with the address and the next with the
// control port, its --help and its refusal of a bad command line.

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts the built simulator as a child process and checks what a calling script can observe of
// it: standard output, standard error, exit code and one HTTP answer. Qt Test runs initTestCase
// before the other slots, and it leaves the executable's path in m_program. Each later slot starts
// a fresh QProcess from that path, so the tests share no running program and need no order among
// themselves.
class TestSimProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void servesAndPrintsItsAddress();
    void help();
    void badCommandLine();

private:
    QString m_program;
};

void TestSimProgram::initTestCase()
{
    // The program is built beside the tools, in <build>/sim.
    m_program = QDir(QStringLiteral(VARNELLE_TOOLS_DIR)).absoluteFilePath(u"../sim/varnelle-sim"_s);
    // The build makes it before this test; its absence is a broken build, not a reason to skip.
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void TestSimProgram::servesAndPrintsItsAddress()
{
    QProcess process;
    process.start(m_program, {u"--port"_s, u"0"_s, u"--speed"_s, u"10"_s, u"--courses"_s, u"2"_s,
                              u"--student"_s, u"1,甲,x"_s});
    QVERIFY(process.waitForStarted());
    // Both lines come together, before the platform answers anything.
    while (process.peek(4096).count('\n') < 2)
        QVERIFY(process.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    static const QRegularExpression form(u"^varnelle-sim: serving http://www\\.varnelle\\.cn\\.localhost:(\\d+)/$"_s);
    const QRegularExpressionMatch m = form.match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    const QString controlLine = QString::fromUtf8(process.readLine()).trimmed();
    static const QRegularExpression controlForm(u"^varnelle-sim: control http://127\\.0\\.0\\.1:(\\d+)/$"_s);
    const QRegularExpressionMatch c = controlForm.match(controlLine);
    QVERIFY2(c.hasMatch(), qPrintable(controlLine));
    QVERIFY(c.captured(1) != m.captured(1));

    // Both ports serve the state view; the control port nothing else.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    for (const QString &port : {m.captured(1), c.captured(1)}) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/__sim/state"_s.arg(port))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        const QByteArray state = reply->readAll();
        QVERIFY(state.contains("\"speed\": 10"));
        QVERIFY(state.contains(QByteArray("\"controlPort\": ").append(c.captured(1).toLatin1())));
        QVERIFY(QString::fromUtf8(state).contains(u"\"name\": \"甲\""_s));
        delete reply;
    }
    QNetworkReply *page
        = manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/Space/Login.aspx"_s.arg(c.captured(1)))));
    QSignalSpy answered(page, &QNetworkReply::finished);
    QVERIFY(answered.wait(10000));
    QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    delete page;

    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestSimProgram::help()
{
    QProcess process;
    process.start(m_program, {u"--help"_s});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &option : {u"--port"_s, u"--speed"_s, u"--student"_s, u"--stall-after"_s, u"--expire-after"_s,
             u"--missing-login-input"_s, u"--alert-in-save-click"_s, u"--confirm-at-chapter-end"_s,
             u"--missing-player-element"_s, u"--player-without-frame"_s, u"--len-info-hold"_s,
             u"--len-info-hold-text"_s, u"--next-box-unstyled"_s, u"--control-port"_s, u"--study-speed"_s,
             u"--net-refuse"_s, u"--net-reset"_s, u"--net-hold"_s, u"--net-host"_s})
        QVERIFY2(text.contains(option), qPrintable(option));
    // The rules a program is judged by, and where the state view reports them.
    for (const QString &term : {u"credited only by a"_s, u"at most one second per second"_s, u"0:12:30/0:45:00"_s,
             u"openMs"_s, u"countedMs"_s, u"savedMs"_s, u"lostMs"_s, u"stalledMs"_s, u"dropAfterMs"_s,
             u"varnelle-sim: control"_s, u"cannot act before the request is read"_s, u"heldOpen"_s})
        QVERIFY2(text.contains(term), qPrintable(term));
}

void TestSimProgram::badCommandLine()
{
    QProcess process;
    // A word where a number belongs must give exit code 2 and leave standard output empty, so a
    // script waiting there for the address reads nothing it could mistake for one.
    process.start(m_program, {u"--speed"_s, u"zero"_s});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("--speed"));
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
