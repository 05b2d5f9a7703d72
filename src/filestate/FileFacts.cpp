/*
 * Caches facts about files so that the main thread does not wait for a disk. There facts() gives
 * what m_facts holds or starts one background read and returns empty facts; on other threads it
 * reads directly and leaves the cache alone. m_lock guards the cache and the set of paths already
 * asked.
 */
#include "filestate/FileFacts.h"

#include "filestate/DriveStatus.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace vt {

FileFacts& FileFacts::shared()
{
    static FileFacts instance;
    return instance;
}

FileFacts::FileFacts(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.read)
        m_seams.read = &FileFacts::read;
    if (!m_seams.reachable)
        m_seams.reachable = [](const QString& path) { return DriveStatus::shared().isReachable(path); };
    if (!m_seams.background)
        m_seams.background
            = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    if (!m_seams.onMainThread)
        m_seams.onMainThread = &MainDelivery::isMainThread;
}

FileFacts::Facts FileFacts::read(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return {};
    Facts facts;
    facts.size = info.size();
    // File systems that keep no birth time leave `created` unset.
    if (const QDateTime born = info.birthTime(); born.isValid())
        facts.created = PlistDate::fromDateTime(born);
    if (const QDateTime changed = info.lastModified(); changed.isValid())
        facts.modified = PlistDate::fromDateTime(changed);
    const QMimeDatabase types;
    // By the name alone, as the kind text is: the content is not read.
    const QString comment = types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    if (!comment.isEmpty())
        facts.type = comment;
    return facts;
}

FileFacts::Facts FileFacts::facts(const QString& filePath)
{
    if (!m_seams.onMainThread())
        return m_seams.read(filePath);
    bool start = false;
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_facts.constFind(filePath);
        if (found != m_facts.constEnd())
            return *found;
        // Lock order: this cache, then the drive cache.
        if (m_seams.reachable(filePath)) {
            // A path stays in m_asked after its read, so it is read once until forget(). While the
            // drive is unreachable it is not entered, and a later call can still start the read.
            start = !m_asked.contains(filePath);
            m_asked.insert(filePath);
        }
    }
    if (start)
        m_seams.background([this, filePath] {
            // Read before the lock is taken, so a slow disk does not hold up the main thread in
            // facts().
            const Facts read = m_seams.read(filePath);
            const std::lock_guard guard(m_lock);
            m_facts.insert(filePath, read);
        });
    return {};
}

void FileFacts::remember(const QString& filePath, const Facts& facts)
{
    std::lock_guard guard(m_lock);
    m_facts.insert(filePath, facts);
}

void FileFacts::forget(const QString& filePath)
{
    std::lock_guard guard(m_lock);
    m_facts.remove(filePath);
    // Both entries must go: a path left in m_asked would get empty facts and no new read.
    m_asked.remove(filePath);
}

} // namespace vt
