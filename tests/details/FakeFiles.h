#pragma once

#include "details/Rebuild.h"
#include "library/ImageLibrary.h"
#include "platform/WorkPool.h"

#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vt::test {

// Files as the catalog's re-reads see them, driven by the test: what each path
// gives, and paths whose read waits until the test lets it go. Shared with the
// reading threads.
class FakeFiles {
public:
    using Reread = Rebuild::Reread;

    // Makes the rebuild read through these files and take results in every few
    // milliseconds, and the library keep placeholders only briefly.
    static std::shared_ptr<FakeFiles> install(Rebuild& rebuild, ImageLibrary& library)
    {
        auto files = std::make_shared<FakeFiles>();
        rebuild.seams.batchMilliseconds = 5;
        rebuild.seams.pauseMilliseconds = 2;
        library.placeholderMilliseconds = 40;
        rebuild.seams.read = [files](const Rebuild::Target& target, const std::optional<AssetMetadata>&,
                                 bool allowCloudDownload) { return files->read(target, allowCloudDownload); };
        return files;
    }

    ~FakeFiles() { letAll(); }

    // The path gives this record, label and identity when read.
    void give(const QString& path, AssetMetadata metadata, std::optional<LabelColor> label = std::nullopt,
        std::optional<FileIdentity> identity = std::nullopt)
    {
        std::lock_guard guard(m_lock);
        m_gives.insert(path, Reread { {}, path, std::move(metadata), label, identity });
    }
    void hold(const QString& path)
    {
        std::lock_guard guard(m_lock);
        m_held.insert(path);
    }
    void let(const QString& path)
    {
        {
            std::lock_guard guard(m_lock);
            m_held.remove(path);
        }
        m_wake.notify_all();
    }
    void letAll()
    {
        {
            std::lock_guard guard(m_lock);
            m_held.clear();
        }
        m_wake.notify_all();
    }
    // The paths whose reads have begun, in order.
    QStringList entered() const
    {
        std::lock_guard guard(m_lock);
        return m_entered;
    }
    QList<bool> cloudAllowed() const
    {
        std::lock_guard guard(m_lock);
        return m_cloud;
    }

private:
    Reread read(const Rebuild::Target& target, bool allowCloudDownload)
    {
        std::unique_lock guard(m_lock);
        m_entered << target.url;
        m_cloud << allowCloudDownload;
        m_wake.wait(guard, [&] { return !m_held.contains(target.url); });
        Reread out = m_gives.value(target.url, Reread {});
        out.id = target.id;
        out.url = target.url;
        return out;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    QHash<QString, Reread> m_gives;
    QSet<QString> m_held;
    QStringList m_entered;
    QList<bool> m_cloud;
};

// A record as a file gives it, told apart by its width.
inline AssetMetadata fileRecord(qint64 width, const std::function<void(ExtendedMetadata&)>& fill = {})
{
    AssetMetadata record;
    record.typeDescription = QStringLiteral("JPEG image");
    record.pixelWidth = width;
    record.pixelHeight = 100;
    if (fill) {
        ExtendedMetadata ext;
        fill(ext);
        record.extendedMetadata = ext;
    }
    return record;
}

// Reading threads still waiting are let go and ended before the next test.
struct ReadsEnd {
    std::shared_ptr<FakeFiles> files;
    ~ReadsEnd()
    {
        if (files)
            files->letAll();
        vt::WorkPool::shared()->waitForDone();
    }
};

} // namespace vt::test
