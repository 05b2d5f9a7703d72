/*
 * Keeps a cache of file stamps that answers at once and refreshes itself in the background. A
 * query returns what the cache holds and, when the entry is absent or stale, queues the path. One
 * worker batch runs at a time; its results are stored and announced on the main thread, which then
 * starts the next batch if more paths were queued meanwhile.
 */
#include "previews/StampLookups.h"

#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QPointer>

#include <sys/stat.h>

#include <utility>

namespace vt {

namespace {

constexpr double kStampFreshSeconds = 3.0;
constexpr double kStampSlackSeconds = 1.0;

} // namespace

StampLookups::StampLookups(ImageLibrary& library, std::function<void(const Found& found)> arrived)
    : m_library(library)
    , m_arrived(std::move(arrived))
{
}

std::optional<FileStamp> StampLookups::stampOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp { double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9,
        qint64(info.st_size) };
}

bool StampLookups::stampsDiffer(const FileStamp& recorded, const FileStamp& now)
{
    return recorded.size != now.size || now.modified > recorded.modified + kStampSlackSeconds;
}

std::optional<std::optional<FileStamp>> StampLookups::stampNow(const ImageAsset& asset)
{
    const auto it = m_knownStamps.constFind(asset.id());
    if (it == m_knownStamps.constEnd()) {
        askStamp(asset.id(), asset.path());
        return std::nullopt;
    }
    const std::optional<FileStamp> stamp = it->stamp;
    // A stale stamp is still returned: at 3.5 s old the caller gets it now and the fresh one
    // through a later call or `m_arrived`.
    if (double(it->at.msecsTo(m_library.clock.now())) / 1000.0 > kStampFreshSeconds)
        askStamp(asset.id(), asset.path());
    return stamp;
}

void StampLookups::askStamp(const QUuid& id, const QString& path)
{
    // Keyed by item, so repeated asks before the next batch cost one lookup, with the latest path.
    m_stampAsks.insert(id, path);
    if (m_stampLookupRunning)
        return;
    m_stampLookupRunning = true;
    lookUpStamps();
}

// One batch at a time off the main thread, until no ask is waiting.
void StampLookups::lookUpStamps()
{
    if (m_stampAsks.isEmpty()) {
        m_stampLookupRunning = false;
        return;
    }
    const QHash<QUuid, QString> batch = std::exchange(m_stampAsks, {});
    QPointer<StampLookups> self(this);
    WorkPool::start([self, batch] {
        Found found;
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
            found.insert(it.key(), stampOf(it.value()));
        MainDelivery::post([self, found] {
            if (!self)
                return;
            const QDateTime at = self->m_library.clock.now();
            for (auto it = found.constBegin(); it != found.constEnd(); ++it)
                self->m_knownStamps.insert(it.key(), KnownStamp { it.value(), at });
            // Runs after the cache is filled, so `stampNow` called from the callback sees the new
            // stamps. Asks it makes only queue up, as the running flag is still set, and the call
            // below takes them.
            if (self->m_arrived)
                self->m_arrived(found);
            self->lookUpStamps();
        });
    });
}

} // namespace vt
