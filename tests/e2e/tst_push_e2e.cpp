// Messages to the person's phone end to end: the program studies on the simulated platform with
// an ntfy topic set in its store, the topic being a local HTTP receiver. A login page that asks for
// a captcha sends one message with the cause; the run's end sends one with the credited minutes.

#include "../sim/SimHttpClient.h"
#include "StudyRunFixture.h"
#include "WindowTestMain.h"
#include "base/UserTexts.h"
#include "courses/CourseRun.h"
#include "push/PushReceivers.h"
#include "store/StudyState.h"
#include "study/HandOff.h"
#include "study/PushEvents.h"
#include "study/PushSender.h"
#include "study/StudyReport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

class TestPushE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void captchaSendsOneMessageWithTheCause();
    void runEndSendsOneMessageWithTheCreditedMinutes();

private:
    // Sets the topic in the store and the queue, logs the student in with "一键登陆", enters the
    // learning space and starts "自动换课" with the one course, stopping the idling at its end.
    static void startStudying(StudyRunFixture &run, const HttpPushReceiver &topic);
    static SimOptions platformOptions(int chapterMinutes);
    // Nothing secret in anything the receiver got.
    static void checkNothingSecret(const HttpPushReceiver &topic);
};

namespace {

constexpr double kSpeed = 60;

int counter(const QJsonObject &state, const char *name)
{
    return state[QStringLiteral("counters")].toObject()[QLatin1String(name)].toInt();
}

} // namespace

SimOptions TestPushE2e::platformOptions(int chapterMinutes)
{
    SimOptions options;
    options.speed = kSpeed;
    options.courses = 1;
    options.chapters = 1;
    options.chapterMinutes = chapterMinutes;
    return options;
}

void TestPushE2e::startStudying(StudyRunFixture &run, const HttpPushReceiver &topic)
{
    QVERIFY(run.started);
    QVERIFY(topic.port() != 0);
    PushSettings settings;
    settings.kind = PushSettings::Kind::Ntfy;
    settings.address = topic.url(QStringLiteral("/varnelle-phone"));
    settings.secret = QStringLiteral("tk_e2e-token");
    QVERIFY(run.fixture->dbase.push().savePushSettings(settings));
    PushSender *sender = run.fixture->automation->pushSender();
    QVERIFY(sender);
    sender->setSettings(settings);
    QVERIFY(run.showOnHomePage());
    QVERIFY(run.oneClickLogin(10000));
    QVERIFY(run.enterLearningSpace());
    QVERIFY(run.startRun({0}, 0));
    QCOMPARE(run.window().statusLine()->text(), UserTexts::autoRunStarted);
    QVERIFY(waitUntil([&] { return counter(run.platform.state(), "playersOpened") == 1; }, 20000));
}

void TestPushE2e::checkNothingSecret(const HttpPushReceiver &topic)
{
    const SimStudentAccount student = SimOptions::demoStudent();
    QByteArray everything;
    for (const ReceivedPush &got : topic.received) {
        ReceivedPush withoutToken = got;
        withoutToken.headers.removeIf([](const auto &h) { return h.first.toLower() == "authorization"; });
        everything += withoutToken.all();
        everything += got.decodedHeader("Title").toUtf8();
    }
    for (const QString &secret : {student.password, student.id, QStringLiteral("tk_e2e-token")})
        QVERIFY2(!everything.contains(secret.toUtf8()), qPrintable(secret));
}

void TestPushE2e::captchaSendsOneMessageWithTheCause()
{
    const SimOptions options = platformOptions(30);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    HttpPushReceiver topic;
    startStudying(run, topic);
    if (QTest::currentTestFailed())
        return;
    AutomationRoot &automation = *run.fixture->automation;
    QCOMPARE(topic.received.size(), 0);

    // The login page asks for a captcha from now on; then the platform ends the session.
    SimHttpClient control(run.platform);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?login-captcha=on")).status, 200);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?login-page-form=on")).status, 200);
    QCOMPARE(control.get(QStringLiteral("/__sim/control?action=expire")).status, 200);
    QSignalSpy handedOff(&automation.handOff(), &HandOff::handedOff);
    QVERIFY(handedOff.wait(60000));
    QCOMPARE(handedOff.at(0).at(0).value<HandOff::Cause>(), HandOff::Cause::UnknownLoginForm);
    const QString cause = handedOff.at(0).at(1).toString();
    QVERIFY(waitUntil([&] { return !topic.received.isEmpty(); }, 10000));

    // Later ticks find the same page: still the one message.
    QSignalSpy ticks(&automation.courseRun(), &CourseRun::tickDone);
    QVERIFY(waitUntil([&] { return ticks.count() >= 2; }, 30000));
    QCOMPARE(automation.pushSender()->pending(), 0);
    QCOMPARE(topic.received.size(), 1);
    const ReceivedPush &got = topic.received.at(0);
    QCOMPARE(got.path, QByteArray("/varnelle-phone"));
    QCOMPARE(got.decodedHeader("Title"), PushEvents::causeTitle(HandOff::Cause::UnknownLoginForm));
    QCOMPARE(QString::fromUtf8(got.body), cause);
    QVERIFY(cause.contains(QStringLiteral("验证码")) && cause.contains(QStringLiteral("请您手工登陆平台")));
    QCOMPARE(got.header("Priority"), QByteArray("4"));
    QCOMPARE(got.header("Authorization"), QByteArray("Bearer tk_e2e-token"));
    checkNothingSecret(topic);
}

void TestPushE2e::runEndSendsOneMessageWithTheCreditedMinutes()
{
    const SimOptions options = platformOptions(5);
    StudyRunFixture run(options, StudyRunFixture::runTimings(options));
    HttpPushReceiver topic;
    startStudying(run, topic);
    if (QTest::currentTestFailed())
        return;
    AutomationRoot &automation = *run.fixture->automation;
    QSignalSpy ended(&automation.courseRun(), &CourseRun::runEnded);
    QVERIFY2(ended.wait(60000), qPrintable(run.course(1)[QStringLiteral("progress")].toString()));
    QVERIFY(waitUntil([&] { return !topic.received.isEmpty(); }, 10000));
    QSignalSpy ticks(&automation.courseRun(), &CourseRun::tickDone);
    QVERIFY(waitUntil([&] { return ticks.count() >= 1; }, 30000));
    QCOMPARE(topic.received.size(), 1);

    const ReceivedPush &got = topic.received.at(0);
    QCOMPARE(got.decodedHeader("Title"), QStringLiteral("挂机结束"));
    const QString text = QString::fromUtf8(got.body);
    static const QRegularExpression minutes(QStringLiteral("学完1门课程，本次共记入([0-9.]+)分钟。接下来：停止挂机。"));
    const QRegularExpressionMatch match = minutes.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // What the platform credited for the course, to the report's tenth of a minute.
    const double platformMinutes = run.course(1)[QStringLiteral("credited")].toDouble() / 60.0;
    qInfo("pushed %s minutes, the platform credited %.2f", qPrintable(match.captured(1)), platformMinutes);
    QVERIFY(std::abs(match.captured(1).toDouble() - platformMinutes) <= 0.1);
    QVERIFY(match.captured(1).toDouble() >= 0.95 * options.chapterMinutes);
    checkNothingSecret(topic);
}

VARNELLE_WINDOW_TEST_MAIN(TestPushE2e)
#include "tst_push_e2e.moc"
