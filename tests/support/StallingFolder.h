#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vt::test {

// A folder on a FUSE mount of its own that a test can make stop answering,
// as a network share or a failing drive does: while stalled, every call into
// it waits until the folder is resumed. Needs /dev/fuse and python3-fuse:
// `unavailable()` says why there is no folder otherwise. Resumed, unmounted
// and its daemon ended when destroyed.
class StallingFolder {
public:
    StallingFolder();
    ~StallingFolder();
    StallingFolder(const StallingFolder&) = delete;
    StallingFolder& operator=(const StallingFolder&) = delete;

    QString unavailable() const { return m_unavailable; }
    // The mount point: the folder the application is given.
    QString path() const { return m_mount; }
    // The same files, reached without the mount: always answering.
    QString backing() const { return m_backing; }

    // Stops answering; answers again on resume() or, so that a test that
    // hangs in the folder still ends, once `atMost` has passed.
    void stall(std::chrono::seconds atMost);
    void resume();

private:
    TempFolder m_root;
    QString m_backing;
    QString m_mount;
    QString m_flag;
    std::unique_ptr<QProcess> m_daemon;
    QString m_unavailable;
    std::mutex m_lock;
    std::condition_variable m_resumed;
    bool m_stalled = false;
    std::thread m_watchdog;
};

} // namespace vt::test
