#include "filestate/FileNumberIndex.h"

#include "platform/FreedesktopTrash.h"
#include "platform/PathText.h"

#include <QFile>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

struct Walk {
    quint64 device = 0;
    FileNumberIndex::Clock::time_point deadline;
    QHash<quint64, QString> found;
    int seen = 0;
};

thread_local Walk* t_walk = nullptr;

int visit(const char* path, const struct stat* info, int type, struct FTW*)
{
    Walk& walk = *t_walk;
    if ((++walk.seen & 255) == 0 && FileNumberIndex::Clock::now() > walk.deadline)
        return 1;
    if (type == FTW_D && quint64(info->st_dev) != walk.device)
        return 0;
    if (type == FTW_F && quint64(info->st_dev) == walk.device)
        walk.found.insert(quint64(info->st_ino), QFile::decodeName(path));
    return 0;
}

std::optional<quint64> deviceOf(const QString& path, quint64* inode = nullptr)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (inode)
        *inode = quint64(info.st_ino);
    return quint64(info.st_dev);
}

} // namespace

FileNumberIndex& FileNumberIndex::shared()
{
    static FileNumberIndex index;
    return index;
}

void FileNumberIndex::setRoots(const QUuid& owner, const QStringList& roots)
{
    const std::lock_guard lock(m_lock);
    if (roots.isEmpty())
        m_roots.remove(owner);
    else
        m_roots.insert(owner, roots);
}

void FileNumberIndex::note(const QString& path, quint64 device, quint64 inode)
{
    const std::lock_guard lock(m_lock);
    if (m_noted >= kMaxNoted)
        return;
    QHash<quint64, QString>& paths = m_byDevice[device];
    const qsizetype before = paths.size();
    paths.insert(inode, path);
    m_noted += paths.size() - before;
}

int FileNumberIndex::walks() const
{
    const std::lock_guard lock(m_lock);
    return m_walks;
}

std::optional<QString> FileNumberIndex::known(quint64 device, quint64 inode)
{
    QString candidate;
    {
        const std::lock_guard lock(m_lock);
        candidate = m_byDevice.value(device).value(inode);
    }
    if (candidate.isEmpty())
        return std::nullopt;
    // The number may have passed to another file since it was noted.
    quint64 now = 0;
    if (deviceOf(candidate, &now) == device && now == inode)
        return candidate;
    return std::nullopt;
}

void FileNumberIndex::walk(quint64 device)
{
    QStringList roots;
    {
        const std::lock_guard lock(m_lock);
        const auto last = m_walkedAt.constFind(device);
        if (last != m_walkedAt.constEnd() && Clock::now() - *last < kWalkGap)
            return;
        m_walkedAt.insert(device, Clock::now());
        ++m_walks;
        for (const QStringList& list : std::as_const(m_roots))
            roots += list;
    }
    // A trashed file is found in the Trash, not taken for deleted.
    roots += FreedesktopTrash::filesFolders(roots);
    roots.removeDuplicates();
    Walk walk;
    walk.device = device;
    walk.deadline = Clock::now() + kWalkLimit;
    t_walk = &walk;
    for (const QString& root : std::as_const(roots)) {
        if (deviceOf(root) != device)
            continue;
        ::nftw(QFile::encodeName(root).constData(), &visit, 32, FTW_PHYS | FTW_MOUNT);
        if (Clock::now() > walk.deadline)
            break;
    }
    t_walk = nullptr;
    const std::lock_guard lock(m_lock);
    QHash<quint64, QString>& paths = m_byDevice[device];
    const qsizetype before = paths.size();
    for (auto it = walk.found.cbegin(); it != walk.found.cend(); ++it)
        paths.insert(it.key(), it.value());
    m_noted += paths.size() - before;
}

std::optional<QString> FileNumberIndex::path(const QString& volumePath, quint64 fileID)
{
    const std::optional<quint64> device = deviceOf(volumePath);
    if (!device)
        return std::nullopt;
    if (auto found = known(*device, fileID))
        return found;
    walk(*device);
    return known(*device, fileID);
}

} // namespace vt
