// Messages for the person's phone or mail against local receivers on loopback: an HTTP server as
// an ntfy topic and as a webhook, python3-aiosmtpd behind STARTTLS with a login for mail. The
// queue is the program's own, on a throw-away store, with the network transport.

#include "TempAppFolder.h"
#include "base/Timings.h"
#include "push/PushReceivers.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/StudyState.h"
#include "study/CourseHistory.h"
#include "study/HttpPushJob.h"
#include "study/NetworkPushTransport.h"
#include "study/PushEvents.h"
#include "study/PushSender.h"
#include "study/StudyReport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Used both as the bearer token of the HTTP receivers and as the mail password, so the search for
// it in what arrived covers all three kinds of receiver.
const QString kSecret = QStringLiteral("s3cret-Token!");
const QString kStudentPassword = QStringLiteral("demo123");
const QString kIdNumber = QStringLiteral("110101199001011234");
// kIdNumber as messages must show it: the last four characters stay readable and asterisks stand
// for those before them.
const QString kMaskedId = QStringLiteral("**************1234");
const QString kMailUser = QStringLiteral("assistant@example.test");

// Counts the tries that go through the network transport.
class CountingTransport : public PushTransport
{
public:
    explicit CountingTransport(PushTransport &inner)
        : m_inner(inner)
    {
    }
    PushJob *send(const PushSettings &settings, const PushMessage &message) override
    {
        // Counted before the call goes on, so the number includes a try that is still running or
        // that fails later.
        ++tries;
        return m_inner.send(settings, message);
    }
    int tries = 0;

private:
    // Held by reference: the wrapped transport has to outlive this one, which is why the tests
    // declare it first.
    PushTransport &m_inner;
};

// Short pauses let a test pass through whole rounds in seconds. Their ratio matters: the pauses
// inside a round are 150 ms and then twice that, 300 ms, and the pause between rounds is 600 ms,
// so triesGrowAndACauseIsToldOnce() can tell them apart by the gaps it measures.
Timings pushTimings()
{
    Timings t = Timings::defaults();
    t.pushTimeLimit = 10s;
    t.pushRetryPause = 150ms;
    t.pushRoundPause = 600ms;
    t.pushProgressInterval = 200ms;
    return t;
}

// Settings for a receiver reached by URL. Progress reports are switched on because
// eachEventArrivesOnce() expects one among its four messages.
PushSettings httpSettings(PushSettings::Kind kind, const QString &url)
{
    PushSettings s;
    s.kind = kind;
    s.address = url;
    s.secret = kSecret;
    s.hourlyProgress = true;
    return s;
}

// The password is a parameter so that a test can log in with a wrong one. STARTTLS means the
// receiver's certificate matters: a test that wants its mail delivered also has to give the
// transport the receiver's certificate file.
PushSettings mailSettings(quint16 port, const QString &password)
{
    PushSettings s;
    s.kind = PushSettings::Kind::Mail;
    s.mailTo = QStringLiteral("student-phone@example.test");
    s.mailServer = QStringLiteral("127.0.0.1");
    s.mailPort = port;
    s.mailSecurity = PushSettings::MailSecurity::StartTls;
    s.mailUser = kMailUser;
    s.secret = password;
    s.hourlyProgress = true;
    return s;
}

} // namespace

// Each test function, and each data row, runs on its own store. The usual path is: save settings
// in the store, build a PushSender on that store and a transport, post messages directly or
// through PushEvents, then let the event loop run while signal spies watch for sent and problem.
// What a receiver recorded is compared with what was posted. The last test leaves the sender out
// and drives the transport alone, to see the bare result of one try.
class TestPushDelivery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachEventArrivesOnce_data();
    void eachEventArrivesOnce();
    void downThenUpGetsEveryMessageInOrderAcrossARestart();
    void triesGrowAndACauseIsToldOnce();
    void redirectElsewhereGetsNoToken_data();
    void redirectElsewhereGetsNoToken();
    void slowReceiverDoesNotDelayTheKeepAliveTick_data();
    void slowReceiverDoesNotDelayTheKeepAliveTick();
    void refusedMailLoginIsOneClearEntry();
    void failuresAreToldInTheProgramsWords_data();
    void failuresAreToldInTheProgramsWords();

private:
    // The order of these members matters: the store is built from the folder's path and the vault,
    // and members are destroyed in reverse order.
    std::unique_ptr<TempAppFolder> m_folder;
    std::unique_ptr<PasswordVault> m_vault;
    std::unique_ptr<Tdm_Dbase> m_store;
};

// Runs before each test function and each data row, so no queue or settings carry over from one to
// the next.
void TestPushDelivery::init()
{
    m_folder = std::make_unique<TempAppFolder>();
    // A failed check leaves init() at once with the vault and the store still null; Qt Test then
    // skips the test function itself.
    QVERIFY(m_folder->isValid());
    m_vault = std::make_unique<PasswordVault>(m_folder->keyFolder());
    m_store = std::make_unique<Tdm_Dbase>(m_folder->path(), *m_vault);
}

// Takes down in the reverse order of init(): the store goes before the vault it was given, and the
// folder goes last, when both of its users are gone.
void TestPushDelivery::cleanup()
{
    m_store.reset();
    m_vault.reset();
    m_folder.reset();
}

void TestPushDelivery::eachEventArrivesOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("ntfy") << int(PushSettings::Kind::Ntfy);
    QTest::newRow("webhook") << int(PushSettings::Kind::Webhook);
    QTest::newRow("mail") << int(PushSettings::Kind::Mail);
}

// A hand-off, a progress line, a run stopped and the run's end: each once, in that order, with its
// text, and nothing of a password or of the full identity number anywhere in what arrived.
void TestPushDelivery::eachEventArrivesOnce()
{
    QFETCH(int, kind);
    const auto pushKind = PushSettings::Kind(kind);
    // Created for the mail row as well, where nothing is sent to it; only its URL decides whether
    // it is used.
    HttpPushReceiver http;
    std::unique_ptr<SmtpPushReceiver> smtp;
    PushSettings settings;
    if (pushKind == PushSettings::Kind::Mail) {
        smtp = std::make_unique<SmtpPushReceiver>(kMailUser, kSecret);
        QVERIFY2(smtp->error().isEmpty(), qPrintable(smtp->error()));
        settings = mailSettings(smtp->port(), kSecret);
    } else {
        QVERIFY(http.port() != 0);
        settings = httpSettings(pushKind, http.url());
    }
    // Saved before the sender is built, because the sender takes its settings from the store on
    // construction; the comparison after it confirms that they come back unchanged.
    QVERIFY(m_store->push().savePushSettings(settings));
    const Timings timings = pushTimings();
    // The mail receiver's certificate file goes to the transport so that the STARTTLS handshake
    // succeeds. The HTTP rows pass an empty path.
    NetworkPushTransport transport(timings.pushTimeLimit, smtp ? smtp->certFile() : QString());
    PushSender sender(timings, m_store->push(), transport);
    QCOMPARE(sender.settings(), settings);

    // A student whose name is her identity number, one course studied to its end.
    StudyState state;
    // The number follows the name without a space, so masking has to find it inside a longer text.
    state.oneClickStudent = QStringLiteral("王小明") + kIdNumber;
    // This choice is what the finished message names as the next step, 关闭计算机, as long as no
    // further student is waiting.
    state.finishAction = FinishAction::PowerOff;
    state.autoSwitchMode = true;
    CourseHistory history;
    StudyReport report(history, 5min);
    report.runStarted();
    history.courseOpened(QStringLiteral("课程一"));
    // The two readings give the minutes in the messages: the last value goes from 600 to 3330
    // seconds, which is 2730 seconds or 45.5 minutes. The first 600 seconds were there before and
    // are not counted as this run's.
    history.creditRead(QStringLiteral("课程一"), CreditReading {QStringLiteral("16%"), 3600, 600});
    history.creditRead(QStringLiteral("课程一"), CreditReading {QStringLiteral("92%"), 3600, 3330});
    // Makes the course count as finished, which gives the 1/1 in the progress text and the one
    // course in the finished text.
    history.courseFinished(QStringLiteral("课程一"));
    PushEvents events(timings, state, report, sender);
    events.setCourseName([] { return QStringLiteral("课程一"); });
    // The first progress report is the last: the run's end comes later.
    connect(events.progressTimer(), &QTimer::timeout, &events, &PushEvents::runCalledOff);

    const QString handOffText
        = QStringLiteral("登陆网页上有验证码，帐号") + kIdNumber + QStringLiteral("不能自动登陆。");
    // Built here only as the expected value; the message that is delivered comes from handedOff()
    // with the same cause and text.
    const PushMessage handOff = events.handOffMessage(HandOff::Cause::UnknownLoginForm, handOffText);
    QSignalSpy sent(&sender, &PushSender::sent);
    events.handedOff(HandOff::Cause::UnknownLoginForm, handOffText);
    // Progress reports come from here on. The test waits for the second message before it stops
    // the run, so the progress report is sure to stand between the hand-off and the stop.
    events.runOn();
    QVERIFY(sent.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 2, 10000);
    // Taken from the signal and not built beforehand, since its text is made when the timer fires.
    // The check of its beginning further down keeps this from being a comparison of the message
    // with itself alone.
    const PushMessage progress = sent.at(1).at(0).value<PushMessage>();
    events.runStopped(QStringLiteral("选择课程自动换课学习失败。"));
    events.runEnded();
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 4, 10000);
    QCOMPARE(sender.pending(), 0);
    // Taken while no next student is set. After setNextStudent() the same call gives another
    // ending, which would no longer match the message already delivered.
    const PushMessage finished = events.finishedMessage();
    const QList<PushMessage> expected {
        handOff, progress, events.stoppedMessage(QStringLiteral("选择课程自动换课学习失败。")), finished};

    QCOMPARE(handOff.text, QStringLiteral("登陆网页上有验证码，帐号") + kMaskedId + QStringLiteral("不能自动登陆。"));
    QCOMPARE(handOff.title, PushEvents::causeTitle(HandOff::Cause::UnknownLoginForm));
    QCOMPARE(handOff.student, QStringLiteral("王小明") + kMaskedId);
    // Only the beginning is compared; what follows the minutes is left open.
    QVERIFY2(progress.text.startsWith(QStringLiteral("挂机进行中：已学完1/1门课程，本次共记入45.5分钟")),
        qPrintable(progress.text));
    QCOMPARE(
        finished.text, QStringLiteral("所选课程已全部学完：学完1门课程，本次共记入45.5分钟。接下来：关闭计算机。"));
    // In a queue with a student still to come, the finishing action is not what follows.
    events.setNextStudent([] { return QStringLiteral("李小红"); });
    QCOMPARE(events.finishedMessage().text,
        QStringLiteral("所选课程已全部学完：学完1门课程，本次共记入45.5分钟。接下来：排队中的下一位学员李小红接着学习。"));
    events.setNextStudent({});

    // Gathers everything the receivers got, in one buffer, for the search for secrets at the end.
    QByteArray everything;
    if (smtp) {
        // The mail receiver's records are waited for, as they may come in after the sender has had
        // its answer. The HTTP receiver's are compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(smtp->received.size(), 4, 5000);
        for (int i = 0; i < 4; ++i) {
            const QJsonObject mail = smtp->received.at(i);
            QCOMPARE(mail[QStringLiteral("subject")].toString(), expected.at(i).title);
            // Trimmed so that line breaks around a mail body do not count as a difference.
            QCOMPARE(mail[QStringLiteral("body")].toString().trimmed(), expected.at(i).text);
            QCOMPARE(mail[QStringLiteral("from")].toString(), kMailUser);
            everything += QJsonDocument(mail).toJson();
        }
    } else {
        QCOMPARE(http.received.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const ReceivedPush &got = http.received.at(i);
            const PushMessage &want = expected.at(i);
            // Both HTTP kinds carry the secret in the same way, as a bearer token in this header.
            QCOMPARE(got.header("Authorization"), "Bearer " + kSecret.toUtf8());
            if (pushKind == PushSettings::Kind::Ntfy) {
                // For ntfy the body is the bare text, while title and priority travel as headers.
                // The title is Chinese, so it is compared in its decoded form.
                QCOMPARE(QString::fromUtf8(got.body), want.text);
                QCOMPARE(got.decodedHeader("Title"), want.title);
                QCOMPARE(got.header("Priority"), QByteArray::number(want.priority));
            } else {
                // A webhook gets one JSON object instead, with the event, student, course and time
                // as fields of their own.
                const QJsonObject json = got.json();
                QCOMPARE(json[QStringLiteral("event")].toString(), want.event);
                QCOMPARE(json[QStringLiteral("text")].toString(), want.text);
                QCOMPARE(json[QStringLiteral("student")].toString(), want.student);
                // Comes from the function given to setCourseName(), not from the message text.
                QCOMPARE(json[QStringLiteral("course")].toString(), QStringLiteral("课程一"));
                QVERIFY(QDateTime::fromString(json[QStringLiteral("time")].toString(), Qt::ISODate).isValid());
            }
            // The token goes as the token and nowhere else.
            ReceivedPush withoutToken = got;
            // Works on the copy, so the recorded request stays whole. Names are compared in lower
            // case because HTTP header names are case-insensitive.
            withoutToken.headers.removeIf([](const auto &h) { return h.first.toLower() == "authorization"; });
            everything += withoutToken.all();
        }
    }
    QCOMPARE(QStringList({QStringLiteral("handoff"), QStringLiteral("progress"), QStringLiteral("stopped"),
                 QStringLiteral("finished")}),
        QStringList({expected.at(0).event, expected.at(1).event, expected.at(2).event, expected.at(3).event}));
    const QString text = QString::fromUtf8(everything);
    // With nothing collected, the searches below would succeed without having looked at a single
    // byte.
    QVERIFY(!text.isEmpty());
    for (const QString &secret : {kSecret, kStudentPassword, kIdNumber})
        QVERIFY2(!text.contains(secret), qPrintable(secret));
    // Base64 is how a password travels in a mail login or in basic authentication, so the plain
    // search alone would miss it there.
    QVERIFY(!everything.contains(kSecret.toUtf8().toBase64()));
}

// The receiver is down: the messages wait in the store, the program ends and starts again, and
// once the receiver is up it gets every one of them, in the order they were posted.
void TestPushDelivery::downThenUpGetsEveryMessageInOrderAcrossARestart()
{
    // Nobody listens on this port yet, so the first tries are refused at once; the receiver takes
    // the same port later in the test.
    const quint16 port = freePort();
    // The query stands for a token a user may have put in the address. It must not turn up in the
    // journal, which is checked on the problem text below.
    const PushSettings settings
        = httpSettings(PushSettings::Kind::Ntfy, QStringLiteral("http://127.0.0.1:%1/topic?auth=tk-in-query").arg(port));
    QVERIFY(m_store->push().savePushSettings(settings));
    const Timings timings = pushTimings();
    NetworkPushTransport network(timings.pushTimeLimit);
    // Tries have to be counted on this side, because there is no receiver yet that could record
    // them.
    CountingTransport transport(network);
    {
        // The end of this block is the end of the program: the sender goes, while the store and
        // the transport stay for the next one.
        PushSender sender(timings, m_store->push(), transport);
        QSignalSpy problems(&sender, &PushSender::problem);
        for (int i = 1; i <= 3; ++i) {
            PushMessage m;
            m.event = QStringLiteral("handoff");
            m.title = QStringLiteral("消息%1").arg(i);
            m.text = QStringLiteral("第%1条").arg(i);
            m.time = QDateTime::currentDateTime();
            sender.post(m);
        }
        // Failed tries do not take a message out of the queue, and posting does not wait for an
        // answer, so all three are still pending.
        QCOMPARE(sender.pending(), 3);
        // Waits until the last try of the first round has begun. By then the earlier ones have
        // failed with the same cause, and still only one problem may have been told.
        QTRY_VERIFY_WITH_TIMEOUT(transport.tries >= PushSender::kTries, 10000);
        QCOMPARE(problems.count(), 1);
        QVERIFY2(problems.at(0).at(0).toString().startsWith(QStringLiteral("无法连接推送服务器")),
            qPrintable(problems.at(0).at(0).toString()));
        QVERIFY(!problems.at(0).at(0).toString().contains(QStringLiteral("tk-in-query")));
    }
    QList<PushStore::QueuedPush> kept;
    // Read from the store itself with no sender alive, which shows that the queue does not live in
    // the sender's memory alone.
    QVERIFY(m_store->push().readPushQueue(kept));
    QCOMPARE(kept.size(), 3);

    // The next start: still down for a round, then up.
    PushSender sender(timings, m_store->push(), transport);
    // The new sender tells the cause once more, as what was already told is not carried over a
    // restart; hence a count of one here too.
    QSignalSpy problems(&sender, &PushSender::problem);
    // The transport's count runs on across both senders. With three tries to a round and 3 counted
    // so far, the next line waits for 7: a whole round and the first try of the one after it.
    const int before = transport.tries;
    QTRY_VERIFY_WITH_TIMEOUT(transport.tries >= before + PushSender::kTries + 1, 10000);
    QCOMPARE(problems.count(), 1);
    HttpPushReceiver receiver(port);
    // Confirms that the receiver really got the port in the settings; on another one the messages
    // could never arrive.
    QCOMPARE(receiver.port(), port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), 3, 10000);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QString::fromUtf8(receiver.received.at(i).body), QStringLiteral("第%1条").arg(i + 1));
    // The last answer is on its way back when the receiver has the last message.
    QTRY_COMPARE_WITH_TIMEOUT(sender.pending(), 0, 5000);
    // The list still holds the three entries read earlier, so the check for empty also requires
    // that reading replaces its content.
    QVERIFY(m_store->push().readPushQueue(kept));
    QVERIFY(kept.isEmpty());
    // Success after the failures adds no further problem.
    QCOMPARE(problems.count(), 1);
}

// A receiver that refuses: three tries with growing pauses, then a longer pause and the same
// message again; one journal entry for it all. Accepted at last, the message is gone from the queue.
void TestPushDelivery::triesGrowAndACauseIsToldOnce()
{
    HttpPushReceiver receiver;
    // The status can be changed while the test runs; it is set to 200 further down to let the same
    // message through.
    receiver.status = 503;
    const Timings timings = pushTimings();
    QVERIFY(m_store->push().savePushSettings(httpSettings(PushSettings::Kind::Webhook, receiver.url())));
    NetworkPushTransport transport(timings.pushTimeLimit);
    PushSender sender(timings, m_store->push(), transport);
    QSignalSpy problems(&sender, &PushSender::problem);
    PushMessage m;
    m.event = QStringLiteral("finished");
    m.text = QStringLiteral("结束");
    sender.post(m);
    // Five requests are a whole round of three and two of the next. They give four gaps: 150 ms,
    // 300 ms, the round pause of 600 ms, and 150 ms again.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 5, 10000);
    QList<qint64> gaps;
    for (int i = 1; i < 5; ++i)
        gaps << receiver.received.at(i).atMs - receiver.received.at(i - 1).atMs;
    // The pauses are coarse timers, which Qt may fire up to 5 % early.
    const auto atLeast = [](qint64 gap, qint64 pause) { return gap * 100 >= pause * 95; };
    // With a pause of 150 ms, atLeast() accepts a gap of 143 ms (14300 against 14250) and turns
    // down 142 ms (14200).
    const qint64 pause = timings.pushRetryPause.count();
    QVERIFY2(atLeast(gaps[0], pause) && atLeast(gaps[1], 2 * pause) && gaps[1] > gaps[0],
        qPrintable(QStringLiteral("%1 %2").arg(gaps[0]).arg(gaps[1])));
    QVERIFY2(atLeast(gaps[2], timings.pushRoundPause.count()), qPrintable(QString::number(gaps[2])));
    // The second round starts again with the short pause; it does not go on growing from the first
    // round.
    QVERIFY(gaps[3] < gaps[2]);
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.at(0).at(0).toString(),
        PushSender::problemText(PushJob::Failure::Refused, QStringLiteral("HTTP 503")));
    // The queued message needs no new post: its next scheduled try meets the new status. The wait
    // of 5 s is well above the longest pause of 600 ms.
    receiver.status = 200;
    QSignalSpy sent(&sender, &PushSender::sent);
    QVERIFY(sent.wait(5000));
    QCOMPARE(sender.pending(), 0);
    QCOMPARE(problems.count(), 1);
}

// A server that answers with a redirect to another server (another port: another origin) does not
// get the message sent on there: the token stays with the server it was configured for.
void TestPushDelivery::redirectElsewhereGetsNoToken_data()
{
    QTest::addColumn<PushSettings::Kind>("kind");
    QTest::addColumn<int>("status");
    // The two codes ask for different things: 307 wants the same request repeated with its body,
    // while 302 is commonly followed with a GET. Neither may reach the other server.
    QTest::newRow("webhook, 307") << PushSettings::Kind::Webhook << 307;
    QTest::newRow("ntfy, 302") << PushSettings::Kind::Ntfy << 302;
}

void TestPushDelivery::redirectElsewhereGetsNoToken()
{
    QFETCH(PushSettings::Kind, kind);
    QFETCH(int, status);
    // Two receivers on the same host differ only by port, which is enough to make them different
    // origins.
    HttpPushReceiver elsewhere;
    HttpPushReceiver configured;
    configured.status = status;
    configured.location = elsewhere.url(QStringLiteral("/taken")).toUtf8();
    const Timings timings = pushTimings();
    QVERIFY(m_store->push().savePushSettings(httpSettings(kind, configured.url())));
    NetworkPushTransport transport(timings.pushTimeLimit);
    PushSender sender(timings, m_store->push(), transport);
    QSignalSpy problems(&sender, &PushSender::problem);
    PushMessage m;
    m.event = QStringLiteral("finished");
    m.text = QStringLiteral("结束");
    sender.post(m);
    // The redirect has to end the try as a failure. Only after that does an empty list on the
    // other server mean anything.
    QVERIFY(problems.wait(10000));
    QCOMPARE(problems.at(0).at(0).toString(),
        PushSender::problemText(PushJob::Failure::Refused,
            HttpPushJob::redirectText(QUrl(QString::fromUtf8(configured.location)))));
    // Once the first try is known failed: the configured server got it with its token, the other none.
    QVERIFY(!configured.received.isEmpty());
    QCOMPARE(configured.received.first().header("Authorization"), QByteArray("Bearer ") + kSecret.toUtf8());
    QVERIFY(elsewhere.received.isEmpty());
    // A redirect does not count as delivery, so the message stays in the queue.
    QCOMPARE(sender.pending(), 1);
}

void TestPushDelivery::slowReceiverDoesNotDelayTheKeepAliveTick_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("ntfy") << int(PushSettings::Kind::Ntfy);
    QTest::newRow("mail") << int(PushSettings::Kind::Mail);
}

// A server that takes the connection and answers only after 30 seconds (here: never). The
// keep-alive's tick comes on time meanwhile; the try ends at its time limit, told once.
void TestPushDelivery::slowReceiverDoesNotDelayTheKeepAliveTick()
{
    QFETCH(int, kind);
    SilentServer slow;
    PushSettings settings = PushSettings::Kind(kind) == PushSettings::Kind::Mail
        ? mailSettings(slow.serverPort(), kSecret)
        : httpSettings(PushSettings::Kind::Ntfy, QStringLiteral("http://127.0.0.1:%1/slow").arg(slow.serverPort()));
    QVERIFY(m_store->push().savePushSettings(settings));
    Timings timings = pushTimings();
    // With a limit of 2 s and a tick every 100 ms, one try spans about 20 ticks. The check below
    // asks for 10, which leaves room for a busy machine.
    timings.pushTimeLimit = 2s;
    timings.keepAliveTimer = 100ms;
    NetworkPushTransport transport(timings.pushTimeLimit);
    PushSender sender(timings, m_store->push(), transport);
    QSignalSpy problems(&sender, &PushSender::problem);

    // Runs on the same thread and event loop as the sender, so a send that blocked would hold up
    // its ticks and show as a long gap.
    QTimer keepAlive;
    keepAlive.setInterval(timings.keepAliveTimer);
    QElapsedTimer clock;
    // Minus one means no tick yet: the first tick only sets the starting point and is not measured
    // as a gap.
    qint64 last = -1;
    qint64 longest = 0;
    int ticksWhileSending = 0;
    connect(&keepAlive, &QTimer::timeout, &keepAlive, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            longest = std::max(longest, now - last);
        last = now;
        // Only ticks during a running try count; those in the pauses between tries would prove
        // nothing.
        if (sender.sending())
            ++ticksWhileSending;
    });
    // Started before the timer, since elapsed() has no defined value on a clock that was never
    // started.
    clock.start();
    keepAlive.start();
    PushMessage m;
    m.text = QStringLiteral("慢");
    m.title = QStringLiteral("慢");
    sender.post(m);
    // The try begins inside post(), before the event loop runs again, so the ticks are counted
    // from the start.
    QVERIFY(sender.sending());
    QVERIFY(problems.wait(10000));
    keepAlive.stop();
    // Makes sure the time limit ended a real connection and not an attempt that never reached the
    // server.
    QVERIFY(slow.connections() >= 1);
    QVERIFY2(ticksWhileSending >= 10, qPrintable(QString::number(ticksWhileSending)));
    // A tick may come up to 150 ms late, so the longest gap allowed is just under 250 ms. A send
    // that blocked until its limit would give about 2000 ms.
    QVERIFY2(longest < timings.keepAliveTimer.count() + 150, qPrintable(QString::number(longest)));
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.at(0).at(0).toString(), PushSender::problemText(PushJob::Failure::TimedOut, QString()));
    QCOMPARE(sender.pending(), 1);
}

// The mail server turns the login down: one clear entry however many tries; with the password
// put right in "设置", both messages go out in order.
void TestPushDelivery::refusedMailLoginIsOneClearEntry()
{
    SmtpPushReceiver smtp(kMailUser, kSecret);
    QVERIFY2(smtp.error().isEmpty(), qPrintable(smtp.error()));
    const PushSettings wrong = mailSettings(smtp.port(), QStringLiteral("wrong-password"));
    QVERIFY(m_store->push().savePushSettings(wrong));
    const Timings timings = pushTimings();
    NetworkPushTransport network(timings.pushTimeLimit, smtp.certFile());
    CountingTransport transport(network);
    PushSender sender(timings, m_store->push(), transport);
    QSignalSpy problems(&sender, &PushSender::problem);
    for (const QString &text : {QStringLiteral("一"), QStringLiteral("二")}) {
        PushMessage m;
        m.title = text;
        m.text = text;
        m.time = QDateTime::currentDateTime();
        sender.post(m);
    }
    // Waits until the second round has begun. By then a full round of logins has been refused,
    // which must still leave a single entry.
    QTRY_VERIFY_WITH_TIMEOUT(transport.tries >= PushSender::kTries + 1, 15000);
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.at(0).at(0).toString(), PushSender::problemText(PushJob::Failure::LoginRefused, QString()));
    QVERIFY(problems.at(0).at(0).toString().contains(QStringLiteral("邮件服务器拒绝登录")));
    QVERIFY(smtp.received.isEmpty());

    // Changes the settings of the running sender. The two messages stay in its queue and go out
    // with the new password, without being posted again.
    sender.setSettings(mailSettings(smtp.port(), kSecret));
    QTRY_COMPARE_WITH_TIMEOUT(smtp.received.size(), 2, 15000);
    QCOMPARE(smtp.received.at(0)[QStringLiteral("body")].toString().trimmed(), QStringLiteral("一"));
    QCOMPARE(smtp.received.at(1)[QStringLiteral("body")].toString().trimmed(), QStringLiteral("二"));
    // Neither the change of settings nor the delivery adds an entry to the one about the refused
    // login.
    QCOMPARE(problems.count(), 1);
}

void TestPushDelivery::failuresAreToldInTheProgramsWords_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("failure"); // how the server fails
    QTest::addColumn<int>("told");
    QTest::addColumn<QString>("words"); // the program's words the text starts with
    // The loop gives four failures for each of the two kinds, and the refused login is added for
    // mail alone: nine rows in all.
    const int hook = int(PushSettings::Kind::Webhook);
    const int mail = int(PushSettings::Kind::Mail);
    const int unreachable = int(PushJob::Failure::Unreachable);
    const QString cannotConnect = QStringLiteral("无法连接推送服务器");
    const QString noAnswer = QStringLiteral("推送服务器长时间没有回应");
    const QString insecure = QStringLiteral("无法与推送服务器建立安全连接");
    for (const int kind : {hook, mail}) {
        const char *name = kind == hook ? "webhook" : "mail";
        QTest::addRow("%s, connection refused", name)
            << kind << QStringLiteral("refused") << unreachable << cannotConnect;
        QTest::addRow("%s, unknown host", name)
            << kind << QStringLiteral("unknown host") << unreachable << cannotConnect;
        QTest::addRow("%s, timeout", name)
            << kind << QStringLiteral("silent") << int(PushJob::Failure::TimedOut) << noAnswer;
        QTest::addRow("%s, TLS", name) << kind << QStringLiteral("tls") << int(PushJob::Failure::Insecure) << insecure;
    }
    QTest::newRow("mail, login refused") << mail << QStringLiteral("login") << int(PushJob::Failure::LoginRefused)
                                         << QStringLiteral("邮件服务器拒绝登录");
}

// Every way a push fails reads as the program's own sentence, in the journal and as the result of
// "发送测试消息": the system's or the library's words at most in brackets after it.
void TestPushDelivery::failuresAreToldInTheProgramsWords()
{
    QFETCH(int, kind);
    QFETCH(QString, failure);
    QFETCH(int, told);
    QFETCH(QString, words);
    const bool mail = kind == int(PushSettings::Kind::Mail);
    SilentServer silent;
    // Plain words where the other side of a secure connection is awaited.
    QTcpServer plainText;
    // Port 0 lets the system choose a free port, which serverPort() gives back later.
    QVERIFY(plainText.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plainText, &QTcpServer::newConnection, &plainText, [&plainText] {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left. The sockets are children of the server and go with it.
        while (QTcpSocket *socket = plainText.nextPendingConnection())
            socket->write("HTTP/1.0 400 Bad Request\r\n\r\n");
    });
    std::unique_ptr<SmtpPushReceiver> smtp;
    // Only these two mail failures need a real mail server; the others fail before one would have
    // anything to say.
    if (mail && (failure == QLatin1String("login") || failure == QLatin1String("tls"))) {
        smtp = std::make_unique<SmtpPushReceiver>(kMailUser, kSecret);
        QVERIFY2(smtp->error().isEmpty(), qPrintable(smtp->error()));
    }
    // The default is a port without a listener, which is already the refused connection, so that
    // case needs no branch below.
    quint16 port = freePort();
    QString host = QStringLiteral("127.0.0.1");
    // Names under .invalid are reserved and never resolve, so the lookup fails whatever network
    // the test runs on.
    if (failure == QLatin1String("unknown host"))
        host = QStringLiteral("varnelle-push-receiver.invalid");
    else if (failure == QLatin1String("silent"))
        port = silent.serverPort();
    else if (smtp)
        port = smtp->port();
    else if (failure == QLatin1String("tls"))
        port = plainText.serverPort();
    // The TLS failure differs by kind: the webhook speaks https to a server that answers in plain
    // text, while mail meets a real STARTTLS server whose certificate the transport was not given.
    PushSettings settings = mail
        ? mailSettings(port, failure == QLatin1String("login") ? QStringLiteral("wrong") : kSecret)
        : httpSettings(PushSettings::Kind::Webhook,
            QStringLiteral("%1://%2:%3/hook")
                .arg(failure == QLatin1String("tls") ? QStringLiteral("https") : QStringLiteral("http"))
                .arg(host)
                .arg(port));
    settings.mailServer = host;
    // The mail server's certificate is trusted only where the login is what fails.
    NetworkPushTransport transport(1500ms, failure == QLatin1String("login") && smtp ? smtp->certFile() : QString());
    PushMessage message;
    message.title = QStringLiteral("测试");
    message.text = QStringLiteral("测试");
    message.time = QDateTime::currentDateTime();
    // The transport is used without a sender, so there is one try and one result, with no repeats.
    // The QPointer turns null if the job is deleted meanwhile.
    QPointer<PushJob> job = transport.send(settings, message);
    QVERIFY(job);
    // Connected after send() has returned, so the result has to come through the event loop; one
    // emitted inside send() would be missed here.
    QSignalSpy finished(job.data(), &PushJob::finished);
    QVERIFY(finished.wait(20000));
    const auto got = finished.at(0).at(0).value<PushJob::Failure>();
    const QString detail = finished.at(0).at(1).toString();
    QCOMPARE(int(got), told);
    // The two forms are the journal's entry and the answer to a test message; the same rules hold
    // for both.
    for (const QString &text : {PushSender::problemText(got, detail), PushSender::failureText(got, detail)}) {
        QVERIFY2(text.startsWith(words), qPrintable(text));
        if (!detail.isEmpty() && text.contains(detail)) {
            // The detail must come after the program's words and directly behind an opening
            // bracket. With 无法连接推送服务器, nine characters long, the bracket can stand at index 9 and
            // the detail at 10.
            const qsizetype at = text.indexOf(detail);
            QVERIFY2(at > words.size() && text.at(at - 1) == QChar(u'（'), qPrintable(text));
        }
    }
    QVERIFY(PushSender::failureText(got, detail).endsWith(QChar(u'。')));
}

// Starts a core application without a window system; its event loop is what the sockets and timers
// here run on.
QTEST_GUILESS_MAIN(TestPushDelivery)
#include "tst_pushdelivery.moc"
