#include "filestate/ListedAttributes.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt {

QSet<QString>& ListedAttributes::leaveOutForTests()
{
    static QSet<QString> names;
    return names;
}

QHash<QByteArray, ListedAttributes::Entry> ListedAttributes::list(const QString& folder)
{
    QHash<QByteArray, Entry> entries;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    ++m_listingCalls;
    const QSet<QString>& left = leaveOutForTests();
    const bool complete = !left.contains(QStringLiteral("fileid")) && !left.contains(QStringLiteral("devid"))
        && !left.contains(QStringLiteral("crtime")) && !left.contains(QStringLiteral("modtime"))
        && !left.contains(QStringLiteral("linkcount"));
    constexpr unsigned wanted = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_MTIME | STATX_BTIME;
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_type != DT_REG && item->d_type != DT_UNKNOWN)
            continue;
        struct statx info { };
        if (::statx(fd, item->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &info) != 0)
            continue;
        if (!complete || (info.stx_mask & wanted) != wanted || !S_ISREG(info.stx_mode) || info.stx_nlink != 1)
            continue;
        const QByteArray name(item->d_name);
        entries.insert(name,
            { quint64(info.stx_ino), makedev(info.stx_dev_major, info.stx_dev_minor),
                qint64(info.stx_btime.tv_nsec), qint64(info.stx_mtime.tv_nsec),
                FileOrigin::of(fd, name, info) });
    }
    ::closedir(dir);
    return entries;
}

std::optional<ListedAttributes::Entry> ListedAttributes::entry(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        ++m_lookedUp;
        return std::nullopt;
    }
    const QString folder = slash == 0 ? QStringLiteral("/") : filePath.left(slash);
    auto listing = m_folders.find(folder);
    if (listing == m_folders.end())
        listing = m_folders.insert(folder, list(folder));
    const QByteArray bytes = QFile::encodeName(filePath);
    const QByteArray name = bytes.mid(bytes.lastIndexOf('/') + 1);
    const auto found = listing->find(name);
    if (found == listing->end()) {
        ++m_lookedUp;
        return std::nullopt;
    }
    const Entry entry = *found;
    listing->erase(found);
    ++m_fromListing;
    return entry;
}

} // namespace vt
