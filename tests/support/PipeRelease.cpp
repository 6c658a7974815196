/*
 * A watchdog thread sleeps until stop() sets m_over or sixty seconds pass; stop() joins it before
 * reading m_released.
 */
#include "PipeRelease.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

PipeRelease::PipeRelease(const QString &path)
    : m_path(QFile::encodeName(path))
    , m_thread([this] { watch(); })
{
}

PipeRelease::~PipeRelease()
{
    stop();
}

void PipeRelease::watch()
{
    std::unique_lock lock(m_mutex);
    if (m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_over; }))
        return;
    m_released = true;
    // Without O_NONBLOCK this open would itself wait for a reader; with none there it fails at
    // once.
    const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

bool PipeRelease::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_done.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_released;
}
