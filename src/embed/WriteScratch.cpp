/*
 * Makes a uniquely named folder under a root, holds an flock on it for the object's lifetime and
 * deletes it on destruction. One mutex per root covers both mkdir and flock, so code holding that
 * mutex never meets a folder still waiting for its lock.
 */
#include "embed/WriteScratch.h"

#include "embed/LabelEmbed.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <map>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vt {

WriteScratch::WriteScratch(const QString& root, bool hidden)
{
    const QString name = (hidden ? QStringLiteral(".") : QString()) + QLatin1String(LabelEmbed::scratchPrefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_path = root + QLatin1Char('/') + name;
    const QByteArray encoded = QFile::encodeName(m_path);
    std::lock_guard guard(makingLock(root));
    if (::mkdir(encoded.constData(), 0700) != 0)
        throw std::system_error(errno, std::generic_category());
    // Close-on-exec matters because an flock lasts until every copy of the descriptor is closed: a
    // child program inheriting it would keep the folder locked.
    m_lock = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

WriteScratch::~WriteScratch()
{
    // Removal comes before the close, so the folder stays locked while its contents go.
    QDir(m_path).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

std::mutex& WriteScratch::makingLock(const QString& root)
{
    static std::mutex mapLock;
    // Never erased: a lock may be held by a sweep that outlives its run.
    static std::map<QString, std::unique_ptr<std::mutex>> locks;
    // Guards only the lookup; callers lock the returned mutex after this one is released.
    std::lock_guard guard(mapLock);
    std::unique_ptr<std::mutex>& lock = locks[root];
    if (!lock)
        lock = std::make_unique<std::mutex>();
    return *lock;
}

} // namespace vt
