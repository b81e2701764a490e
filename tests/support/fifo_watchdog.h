// A guard for tests of code that must never wait on a FIFO: it opens the FIFO's write end
// after a while, which releases a reader blocked in open() and tells the test it was there.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrik::testing {

// Opens the write end of `fifo` once `patience` has passed, and again until it is dropped.
// That succeeds only while something holds the read end open, and it releases a reader
// blocked in open(): a reader that would wait for a writer fails the test instead of
// hanging it.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo,
                          std::chrono::milliseconds patience = std::chrono::seconds(1))
        : m_path(QFile::encodeName(fifo)), m_thread([this, patience] { Watch(patience); }) {}
    ~FifoWatchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool FoundReader() const { return m_foundReader; }

private:
    void Watch(std::chrono::milliseconds patience) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, patience, [this] { return m_stop; })) return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; })) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            m_foundReader = true;
            ::close(fd);
        }
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_foundReader = false;
    std::thread m_thread;  // last, so that it starts with everything else in place
};

}  // namespace tavrik::testing
