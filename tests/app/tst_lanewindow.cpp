// The window of a study lane, the program started as a lane of a queue of several students at
// once: it starts minimised with a caption that names the student and the lane, so that a person
// who brings several up tells them apart. Closed by the person while the student's login waits for
// the platform, the lane tells its student skipped (the person has taken them over, and the
// program that started the lane gives it the next student) and ends; at the session's end it ends
// without an ending, so that its student is studied again after the next start. Each case runs
// the program's own event loop, as the lane does.

#include "FaultyServer.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/LaneOptions.h"
#include "base/UserTexts.h"
#include "browser/MessageBoxes.h"
#include "courses/LaneMessage.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Should the lane not end, its loop is ended with this code, so the test fails instead of hanging.
constexpr int kNotEnded = 77;
constexpr int kGuardMs = 60000;

const QString kStudent = u"张三"_s;

} // namespace

class TestLaneWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void endsAsItWasClosed_data();
    void endsAsItWasClosed();

private:
    // Runs the program's loop until it ends; its exit code, or kNotEnded.
    int runProgram();
    QList<LaneMessage::Kind> kinds() const;

    // Takes the login's connections and never answers: the login waits as on a slow platform.
    FaultyServer m_platform {QByteArray()};
    LaneOptions m_options;
    int m_input[2] = {-1, -1};
    QList<LaneMessage> m_lines;
    // What the test does once the lane has told its start.
    std::function<void()> m_started;
    std::unique_ptr<WindowFixture> m_f;
};

void TestLaneWindow::init()
{
    MessageBoxes::clearTestState();
    m_lines.clear();
    m_started = nullptr;
    m_platform.setMode(FaultyServer::Mode::Hold);
    QVERIFY(m_platform.isListening());
    m_options = LaneOptions::parse({u"--lane"_s, u"2"_s, u"--lane-student"_s, kStudent, u"--lane-minutes"_s, u"45"_s});
    QVERIFY(m_options.isValid());
    // The program that started the lane stays: its end of the commands' pipe stays open.
    QCOMPARE(::pipe(m_input), 0);
    Timings timings = WindowFixture::testTimings();
    timings.loginPageLimit = std::chrono::milliseconds(kGuardMs);
    m_f = std::make_unique<WindowFixture>(true, timings, nullptr, nullptr, [this](ProgramAssembly::Services &services) {
        services.lane = &m_options;
        services.laneInput = m_input[0];
        services.laneOutput = [this](const QByteArray &line) {
            const std::optional<LaneMessage> message = LaneMessage::fromLine(line);
            QVERIFY2(message && line.endsWith('\n'), line.constData());
            m_lines << *message;
            if (message->kind == LaneMessage::Kind::Started && m_started)
                QTimer::singleShot(0, m_f->window, m_started);
        };
    });
    QVERIFY(m_f->dbase.insertStudent(StudentRecord {
        kStudent, m_platform.url().toString() + u"Space/Login.aspx"_s, u"110101199001011234"_s, u"pw"_s, 600}));
}

void TestLaneWindow::cleanup()
{
    m_f.reset();
    for (int &fd : m_input) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    MessageBoxes::clearTestState();
}

int TestLaneWindow::runProgram()
{
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kNotEnded); });
    guard.start(kGuardMs);
    return QCoreApplication::exec();
}

QList<LaneMessage::Kind> TestLaneWindow::kinds() const
{
    QList<LaneMessage::Kind> kinds;
    for (const LaneMessage &line : m_lines)
        kinds << line.kind;
    return kinds;
}

void TestLaneWindow::endsAsItWasClosed_data()
{
    QTest::addColumn<bool>("byHand");
    QTest::newRow("closed by the person") << true;
    QTest::newRow("the session's end") << false;
}

void TestLaneWindow::endsAsItWasClosed()
{
    QFETCH(bool, byHand);
    Tfrm_main &w = *m_f->window;
    QString caption;
    bool minimised = false;
    qsizetype linesAtClose = -1;
    // Closed once the lane has begun its student: at the next moment its study gives the event
    // loop, on the way to the platform's login page, which never comes.
    m_started = [&] {
        caption = w.windowTitle();
        minimised = w.isMinimized();
        linesAtClose = m_lines.size();
        if (byHand)
            w.close();
        else
            ::raise(SIGTERM);
    };
    m_f->program->start();
    QCOMPARE(runProgram(), 0);

    QCOMPARE(caption, MessageBoxes::programTitle() + u" (Linux版)  学员 张三（第 2 路）"_s);
    QVERIFY(minimised);
    QVERIFY(linesAtClose >= 1);
    QCOMPARE(m_lines.first(), LaneMessage::started(kStudent));
    // Nothing after the close but what the close tells.
    QCOMPARE(kinds().count(LaneMessage::Kind::Ended), byHand ? 1 : 0);
    QCOMPARE(m_lines.size(), linesAtClose + (byHand ? 1 : 0));
    if (byHand)
        QCOMPARE(
            m_lines.last(), LaneMessage::ended(kStudent, LaneMessage::Result::Skipped, UserTexts::laneWindowClosed));
}

VARNELLE_WINDOW_TEST_MAIN(TestLaneWindow)
#include "tst_lanewindow.moc"
