#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Lets go of a program held by a pipe in the key's place: if the test has not ended within a
// minute, it opens the pipe's writing end once, which ends any wait for a writer, and says so.
// A test that passes has never needed it.
class PipeRelease
{
public:
    explicit PipeRelease(const QString &path);
    ~PipeRelease();
    PipeRelease(const PipeRelease &) = delete;
    PipeRelease &operator=(const PipeRelease &) = delete;

    // True when the program had to be let go.
    bool stop();

private:
    void watch();

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    bool m_released = false;
    std::thread m_thread;
};
