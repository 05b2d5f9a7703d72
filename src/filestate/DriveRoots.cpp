#include "filestate/DriveRoots.h"

#include "filestate/GvfsShares.h"
#include "platform/PathText.h"

namespace vt {

namespace {

// The folders' answers a thread keeps, at most.
constexpr qsizetype kFoldersKept = 4096;

// The end of the root that has `components` more components after the
// prefix, or -1 when the path has fewer.
qsizetype rootEnd(const QString& canonical, qsizetype prefixLength, int components)
{
    qsizetype end = prefixLength;
    for (int i = 0; i < components; ++i) {
        if (end >= canonical.size())
            return -1;
        const qsizetype slash = canonical.indexOf(QLatin1Char('/'), end);
        end = slash < 0 ? canonical.size() : slash;
        if (i + 1 < components)
            ++end;
    }
    return end;
}

std::atomic<quint64> nextSerial { 1 };

bool isRootPoint(const MountTable::Entry& entry)
{
    return PathText::canonical(entry.mountPoint) == QLatin1String("/");
}

} // namespace

DriveRoots& DriveRoots::shared()
{
    static DriveRoots roots;
    return roots;
}

DriveRoots::DriveRoots(Seams seams)
    : m_seams(std::move(seams))
    , m_serial(nextSerial++)
{
    if (!m_seams.mounts)
        m_seams.mounts = [] { return MountTable::current(); };
}

std::optional<QString> DriveRoots::mountFolderRoot(const QString& canonical)
{
    static const QString media = QStringLiteral("/media/");
    static const QString runMedia = QStringLiteral("/run/media/");
    static const QString mnt = QStringLiteral("/mnt/");
    qsizetype end = -1;
    if (canonical.startsWith(media))
        end = rootEnd(canonical, media.size(), 2);
    else if (canonical.startsWith(runMedia))
        end = rootEnd(canonical, runMedia.size(), 2);
    else if (canonical.startsWith(mnt))
        end = rootEnd(canonical, mnt.size(), 1);
    else
        return GvfsShares::layoutShareFolder(canonical);
    if (end < 0)
        return std::nullopt;
    return canonical.left(end);
}

bool DriveRoots::isDrive(const MountTable::Entry& entry, const std::optional<MountTable::Entry>& startup)
{
    if (isRootPoint(entry))
        return false;
    if (MountTable::isNetworkFileSystem(entry.fsType))
        return true;
    if (!entry.source.startsWith(QLatin1String("/dev/")))
        return false;
    // Subvolumes and bind mounts of the start-up disk's own device are that disk.
    return !startup || (entry.source != startup->source && entry.device() != startup->device());
}

DriveRoots::Index DriveRoots::indexOf(const MountTable& table)
{
    std::optional<MountTable::Entry> startup;
    for (const MountTable::Entry& entry : table.entries())
        if (isRootPoint(entry))
            startup = entry;
    Index index;
    for (const MountTable::Entry& entry : table.entries()) {
        const QString point = PathText::canonical(entry.mountPoint);
        if (point == QLatin1String("/"))
            continue;
        index.insert(point,
            GvfsShares::isSharesType(entry.fsType) ? Kind::shares
                : isDrive(entry, startup)          ? Kind::drive
                                                   : Kind::none);
    }
    return index;
}

std::optional<QString> DriveRoots::find(
    const QString& canonical, const Index& index, const QSet<QString>& gone)
{
    // The deepest mount point holding the path decides; a drive seen before at
    // a point nothing is mounted on now still holds what lies below it.
    qsizetype end = canonical.size();
    while (end > 1) {
        const QString candidate = canonical.left(end);
        const auto mounted = index.constFind(candidate);
        if (mounted != index.constEnd()) {
            if (*mounted == Kind::shares)
                return GvfsShares::shareFolder(canonical, candidate).value_or(candidate);
            if (*mounted == Kind::drive || gone.contains(candidate))
                return candidate;
            return std::nullopt;
        }
        if (gone.contains(candidate))
            return candidate;
        end = canonical.lastIndexOf(QLatin1Char('/'), end - 1);
    }
    return std::nullopt;
}

std::optional<QString> DriveRoots::rootIn(const QString& path, const MountTable& table)
{
    const QString canonical = PathText::canonical(path);
    if (!canonical.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (std::optional<QString> root = mountFolderRoot(canonical))
        return root;
    return find(canonical, indexOf(table), {});
}

std::optional<QString> DriveRoots::root(const QString& path)
{
    const QString canonical = PathText::canonical(path);
    if (!canonical.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (std::optional<QString> root = mountFolderRoot(canonical))
        return root;
    const MountTable table = m_seams.mounts();
    // Each thread searches the index it last read while the mounts are the
    // same: every item of a catalog is asked for, from several threads at once,
    // and the lock kept them waiting on each other.
    struct Seen {
        quint64 serial = 0;
        quint64 generation = 0;
        std::shared_ptr<const Indexed> indexed;
    };
    thread_local Seen seen;
    if (seen.serial != m_serial || seen.generation != table.generation() || !seen.indexed) {
        const std::lock_guard lock(m_lock);
        ++m_lockedLookups;
        reindexLocked(table);
        seen = { m_serial, table.generation(), m_indexed };
    }
    const Index& index = seen.indexed->index;
    const QSet<QString>& gone = seen.indexed->seen;
    // A path that is no mount point of its own has its folder's answer, and a
    // catalog's items lie in few folders: each thread keeps the answers of the
    // folders it met while the index it searched stays the same.
    const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
    // A share folder of the gvfs mount is a root of its own, not its folder's.
    if (slash <= 0 || index.contains(canonical) || gone.contains(canonical)
        || index.value(canonical.left(slash)) == Kind::shares)
        return find(canonical, index, gone);
    struct Folders {
        quint64 serial = 0;
        quint64 generation = 0;
        QHash<QString, std::optional<QString>> roots;
    };
    thread_local Folders met;
    if (met.serial != seen.serial || met.generation != seen.generation || met.roots.size() >= kFoldersKept)
        met = { seen.serial, seen.generation, {} };
    QString folder = canonical.left(slash);
    const auto known = met.roots.constFind(folder);
    if (known != met.roots.constEnd())
        return *known;
    ++m_foldersSearched;
    std::optional<QString> root = find(folder, index, gone);
    met.roots.insert(std::move(folder), root);
    return root;
}

void DriveRoots::reindexLocked(const MountTable& table)
{
    // An older snapshot, fetched while another thread indexed a newer one, is left alone.
    if (m_generation && table.generation() <= *m_generation)
        return;
    m_index = indexOf(table);
    m_generation = table.generation();
    ++m_indexings;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        if (*it == Kind::drive)
            m_seen.insert(it.key());
    m_indexed = std::make_shared<const Indexed>(Indexed { m_index, m_seen });
}

std::optional<DriveRoots::Shared> DriveRoots::rootOfEntries(const QString& folder)
{
    const QString canonical = PathText::canonical(folder);
    if (!canonical.startsWith(QLatin1Char('/')))
        return Shared {};
    if (std::optional<QString> root = mountFolderRoot(canonical))
        return Shared { root };
    // The layout alone counts the components: any name stands for them all.
    const QString inside
        = canonical == QLatin1String("/") ? QStringLiteral("/x") : canonical + QStringLiteral("/x");
    if (mountFolderRoot(inside))
        return std::nullopt;
    const MountTable table = m_seams.mounts();
    const std::lock_guard lock(m_lock);
    reindexLocked(table);
    // Each share folder of the gvfs mount is a drive of its own.
    if (m_index.value(canonical) == Kind::shares)
        return std::nullopt;
    // Below the entries the search goes as it would for the folder itself.
    const auto holds = [&canonical](const QString& point) {
        const qsizetype slash = point.lastIndexOf(QLatin1Char('/'));
        return slash == 0 ? canonical == QLatin1String("/") && point.size() > 1
                          : QStringView(point).left(slash) == canonical;
    };
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        if (holds(it.key()))
            return std::nullopt;
    for (const QString& point : m_seen)
        if (holds(point))
            return std::nullopt;
    return Shared { find(canonical, m_index, m_seen) };
}

quint64 DriveRoots::indexings() const
{
    const std::lock_guard lock(m_lock);
    return m_indexings;
}

} // namespace vt
