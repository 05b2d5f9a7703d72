#include "filestate/ListedAttributes.h"

#include "platform/FolderReader.h"

#include <QFile>

#include <dirent.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt {

namespace {

// What an entry needs beyond the device, which statx always gives.
constexpr unsigned kEntryFacts = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_MTIME | STATX_BTIME;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

ListedAttributes::ListedAttributes(const QSet<QString>& missing)
{
    for (const char* name : { "fileid", "devid", "crtime", "modtime", "linkcount" })
        if (missing.contains(QLatin1String(name)))
            m_complete = false;
}

std::optional<struct statx> ListedAttributes::statusAt(int fd, const QByteArray& name)
{
    return FolderReader::system().status(fd, name);
}

ListedAttributes::Listing* ListedAttributes::known(QStringView folder)
{
    if (m_last && m_lastFolder == folder)
        return m_last;
    const auto found = m_folders.find(folder.toString());
    if (found == m_folders.end())
        return nullptr;
    m_lastFolder = found.key();
    m_last = &*found;
    return m_last;
}

void ListedAttributes::putHeldAway()
{
    if (m_held)
        m_heldIn->insert(m_held->name, m_held->entry);
    m_held.reset();
}

ListedAttributes::Listing& ListedAttributes::added(const QString& folder)
{
    // Inserting may move the listings: the entry held goes into its own first,
    // and the last one is taken anew.
    putHeldAway();
    m_last = &*m_folders.insert(folder, {});
    m_lastFolder = folder;
    return *m_last;
}

std::optional<struct statx> ListedAttributes::read(int fd, const QString& folder, const QByteArray& name)
{
    const std::optional<struct statx> info = statusAt(fd, name);
    take(fd, folder, name, info);
    return info;
}

void ListedAttributes::take(
    int fd, const QString& folder, const QByteArray& name, const std::optional<struct statx>& info)
{
    Listing* listing = known(folder);
    if (!listing) {
        listing = &added(folder);
        ++m_listingCalls;
    }
    putHeldAway();
    if (info && m_complete && (info->stx_mask & kEntryFacts) == kEntryFacts && S_ISREG(info->stx_mode)
        && info->stx_nlink == 1 && !name.isEmpty()) {
        // A walk asks for the file it has just read: held apart until the next
        // read, it is handed out without going into the listing.
        m_held = Held { name,
            { quint64(info->stx_ino), makedev(info->stx_dev_major, info->stx_dev_minor),
                qint64(info->stx_btime.tv_nsec), qint64(info->stx_mtime.tv_nsec),
                FileOrigin::of(fd, name, *info) } };
        m_heldIn = listing;
    }
}

void ListedAttributes::list(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    ++m_listingCalls;
    while (const dirent* item = ::readdir(dir)) {
        // Only plain files enter; the others need no status.
        if ((item->d_type != DT_REG && item->d_type != DT_UNKNOWN) || isDotOrDotDot(item->d_name))
            continue;
        read(fd, folder, QByteArray(item->d_name));
    }
    ::closedir(dir);
}

std::optional<ListedAttributes::Entry> ListedAttributes::entry(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        ++m_lookedUp;
        return std::nullopt;
    }
    const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(filePath).left(slash);
    // The name's bytes as the file system keeps them (QFile::encodeName's).
    return entry(folder, QStringView(filePath).mid(slash + 1).toLocal8Bit());
}

std::optional<ListedAttributes::Entry> ListedAttributes::entry(QStringView folder, const QByteArray& name)
{
    Listing* listing = known(folder);
    if (!listing) {
        // Kept even when the folder cannot be opened: it is not tried again.
        const QString path = folder.toString();
        added(path);
        list(path);
        listing = known(folder);
    }
    if (m_held && m_heldIn == listing && m_held->name == name) {
        const Entry entry = m_held->entry;
        m_held.reset();
        ++m_fromListing;
        return entry;
    }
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
