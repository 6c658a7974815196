#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <sys/types.h>
#include <vector>

// One program a benchmark measures: started in a session of its own (so that every process it
// starts, even one handed to init, can be found by it) with folders of its own for configuration,
// data and cache, and, when asked, a program folder with a fresh copy of the database. Its stdout
// is read line by line as it comes, each line stamped with the time since the start, so that a
// line the program prints at a moment is that moment to within the event loop's delay.
class ProgramUnderTest : public QObject
{
    Q_OBJECT
public:
    struct Line {
        qint64 atMs;
        QString text;
    };

    ProgramUnderTest(const QString &executable, const QString &logFile, QObject *parent = nullptr);
    ~ProgramUnderTest() override;

    // The program folder (with sysfiles/dbase.kvq copied from database); empty when that failed.
    // withProgram: the executable is put there too and run from there, as a program beside its own
    // database is; a hard link where it can be, so that every copy maps the one file.
    QString prepareFolder(const QString &database, bool withProgram = false);
    // What the program has as HOME; its XDG_CONFIG_HOME is config/ in it.
    QString home() const { return m_home.path(); }
    void setEnvironment(const QString &name, const QString &value) { m_env.insert(name, value); }

    bool start(const QStringList &arguments);
    pid_t pid() const { return m_pid; }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // The first line from index `from` on that starts with prefix, waiting up to timeoutMs for it;
    // none when the program ended or the time passed first.
    std::optional<Line> waitForLine(const QString &prefix, int timeoutMs, qsizetype from = 0);
    const std::vector<Line> &lines() const { return m_lines; }

    // Asks the program to end (SIGTERM), kills it when it does not, then whatever is left of its
    // session.
    void stop();
    // Whether it ended before stop() asked it to, and how: by a signal (a crash) or with a code.
    bool endedByItself() const { return m_endedByItself; }
    bool endedBySignal() const { return m_endedBySignal; }
    int exitCode() const { return m_exitCode; }

Q_SIGNALS:
    void lineRead(const ProgramUnderTest::Line &line);

private:
    void readLines();

    QProcess m_process;
    QString m_executable;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QElapsedTimer m_clock;
    pid_t m_pid = 0;
    std::vector<Line> m_lines;
    bool m_stopping = false;
    bool m_endedByItself = false;
    bool m_endedBySignal = false;
    int m_exitCode = 0;
};
