/*
 * Runs one program with a temporary home and collects its stdout. Environment changes and
 * prepareFolder() must come before start(), which hands over the environment and the executable
 * path as they are then. Lines arrive through readLines(), which stores each one before announcing
 * it, and waitForLine() searches that store before and after waiting. stop() ends the program and
 * then the rest of its session, and the destructor calls it too.
 */
#include "ProgramUnderTest.h"

#include "BenchWait.h"
#include "ProcessTree.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

ProgramUnderTest::ProgramUnderTest(const QString &executable, const QString &logFile, QObject *parent)
    : QObject(parent)
    , m_executable(executable)
    , m_env(QProcessEnvironment::systemEnvironment())
{
    for (const char *sub : {"config", "data", "cache", "app/sysfiles"})
        QDir(m_home.path()).mkpath(QString::fromLatin1(sub));
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
    m_process.setStandardErrorFile(logFile);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ProgramUnderTest::readLines);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // An end that stop() asked for is not recorded. This relies on stop() setting the flag
        // before it sends the signal.
        if (m_stopping)
            return;
        m_endedByItself = true;
        m_exitCode = code;
        m_endedBySignal = status == QProcess::CrashExit;
    });
}

ProgramUnderTest::~ProgramUnderTest()
{
    stop();
}

QString ProgramUnderTest::prepareFolder(const QString &database, bool withProgram)
{
    const QString folder = m_home.path() + QStringLiteral("/app/");
    // QFile::copy does not overwrite, so a second call on the same object fails here and returns
    // an empty string.
    if (!QFile::copy(database, folder + QStringLiteral("sysfiles/dbase.kvq")))
        return QString();
    if (withProgram) {
        const QString placed = folder + QFileInfo(m_executable).fileName();
        // A hard link is impossible across file systems, for one, and then the file is copied.
        if (::link(QFile::encodeName(m_executable).constData(), QFile::encodeName(placed).constData()) != 0
            && !QFile::copy(m_executable, placed))
            return QString();
        m_executable = placed;
    }
    return folder;
}

bool ProgramUnderTest::start(const QStringList &arguments)
{
    m_process.setProcessEnvironment(m_env);
    m_process.setProgram(m_executable);
    m_process.setArguments(arguments);
    // Runs in the child before the program is executed. The session id then equals the program's
    // pid, which is why stop() can pass m_pid to killSession().
    m_process.setChildProcessModifier([] { ::setsid(); });
    // Started before the process, so line times include the launch itself.
    m_clock.start();
    m_process.start();
    if (!m_process.waitForStarted(30000))
        return false;
    m_pid = pid_t(m_process.processId());
    return true;
}

void ProgramUnderTest::readLines()
{
    // Read once, so lines that arrive together share one time. An unfinished line stays in the
    // process's buffer until its newline comes.
    const qint64 at = m_clock.elapsed();
    while (m_process.canReadLine()) {
        const Line line {at, QString::fromUtf8(m_process.readLine()).trimmed()};
        m_lines.push_back(line);
        Q_EMIT lineRead(line);
    }
}

std::optional<ProgramUnderTest::Line> ProgramUnderTest::waitForLine(
    const QString &prefix, int timeoutMs, qsizetype from)
{
    auto find = [&]() -> std::optional<Line> {
        for (size_t i = size_t(from); i < m_lines.size(); ++i) {
            if (m_lines[i].text.startsWith(prefix))
                return m_lines[i];
        }
        return std::nullopt;
    };
    if (auto found = find())
        return found;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ProgramUnderTest::lineRead, &loop, [&](const Line &line) {
        if (line.text.startsWith(prefix))
            loop.quit();
    });
    connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that has already ended will not emit finished again, so waiting would only use up
    // the whole limit.
    if (m_process.state() != QProcess::NotRunning) {
        limit.start(timeoutMs);
        loop.exec();
    }
    return find();
}

void ProgramUnderTest::stop()
{
    // Zero before a successful start and after an earlier stop, which makes repeated calls
    // harmless.
    if (m_pid == 0)
        return;
    auto ended = [&] { return m_process.state() == QProcess::NotRunning; };
    m_stopping = true;
    if (!ended()) {
        m_process.terminate();
        if (!BenchWait::pumpUntil(ended, 30000)) {
            m_process.kill();
            BenchWait::pumpUntil(ended, 5000);
        }
    }
    // Tried up to 50 times, 100 ms apart, because processes may take a moment to disappear. m_pid
    // is kept until then, as it names the session.
    for (int attempt = 0; attempt < 50 && !ProcessTree::killSession(m_pid); ++attempt)
        BenchWait::pump(100);
    m_pid = 0;
}
