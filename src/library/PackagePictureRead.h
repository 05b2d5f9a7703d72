#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// The read of one picture of the catalog's package that undo keeps (of an item
// taken out, or about to be read again): made off the main thread, so that
// many items never wait on the package's drive, and kept so that undo can put
// the picture back after a save has removed or replaced its file. Any thread.
class PackagePictureRead {
public:
    using Fetch = std::function<std::optional<QByteArray>()>;

    PackagePictureRead(QString name, Fetch fetch);

    const QString& name() const { return m_name; }
    // Runs the read, once; on the thread that can wait for the drive.
    void run();
    bool done() const { return m_done.load(std::memory_order_acquire); }
    // The bytes read; none while the read is under way or when it failed.
    std::optional<QByteArray> bytes() const;

private:
    const QString m_name;
    Fetch m_fetch;
    mutable std::mutex m_lock;
    std::optional<QByteArray> m_bytes;
    std::atomic<bool> m_done { false };
};

} // namespace vt
