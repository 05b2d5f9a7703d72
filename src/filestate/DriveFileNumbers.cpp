/*
 * Keeps a drive's folder tree as records in one vector, where a Folder is an index, beside a hash
 * from file number to folder. A walk finds or adds a folder, then stores what it read, which
 * replaces the folder's file numbers and matches its subfolders to their old records by name.
 * Records that go are cleared and their indexes reused. Public methods take the lock, and the
 * private helpers rely on it being held.
 */
#include "filestate/DriveFileNumbers.h"

#include <algorithm>

namespace vt {

DriveFileNumbers::DriveFileNumbers()
{
    // The root takes index 0, which is kRoot, so the climb through parents in pathOf() has an end.
    m_folders.emplace_back();
}

std::optional<QByteArray> DriveFileNumbers::folderOf(quint64 fileNumber) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_folderOf.constFind(fileNumber);
    if (found == m_folderOf.constEnd())
        return std::nullopt;
    return pathOf(*found);
}

DriveFileNumbers::Folder DriveFileNumbers::folderAt(const QByteArray& relative)
{
    const std::lock_guard lock(m_lock);
    Folder folder = kRoot;
    for (const QByteArray& name : relative.split('/')) {
        if (name.isEmpty())
            continue;
        const std::vector<Folder>& below = m_folders[folder].subfolders;
        const auto known = std::find_if(
            below.cbegin(), below.cend(), [&](Folder sub) { return m_folders[sub].name == name; });
        // Adding can grow m_folders and move its records, so the reference to the subfolder list
        // must not be used after this.
        folder = known != below.cend() ? *known : add(folder, name);
    }
    return folder;
}

QByteArray DriveFileNumbers::relativePath(Folder folder) const
{
    const std::lock_guard lock(m_lock);
    return pathOf(folder);
}

QList<DriveFileNumbers::Folder> DriveFileNumbers::subfolders(Folder folder) const
{
    const std::lock_guard lock(m_lock);
    const std::vector<Folder>& below = m_folders[folder].subfolders;
    return QList<Folder>(below.cbegin(), below.cend());
}

std::optional<DriveFileNumbers::Stamp> DriveFileNumbers::settledStamp(Folder folder) const
{
    const std::lock_guard lock(m_lock);
    const Record& record = m_folders[folder];
    return record.settled ? record.stamp : std::nullopt;
}

void DriveFileNumbers::setRead(Folder folder, const Stamp& stamp, bool settled, std::vector<quint64> files,
    const QList<QByteArray>& subfolderNames)
{
    const std::lock_guard lock(m_lock);
    // The old numbers go first, while the record still lists them. Done after the inserts, this
    // would also erase files that are still in the folder.
    forgetFiles(folder);
    for (const quint64 file : files)
        m_folderOf.insert(file, folder);
    {
        // This reference lives only in this block, because add() below may move the records.
        Record& record = m_folders[folder];
        record.files = std::move(files);
        record.files.shrink_to_fit();
        record.stamp = stamp;
        record.settled = settled;
    }

    QHash<QByteArray, Folder> before;
    for (const Folder sub : m_folders[folder].subfolders)
        before.insert(m_folders[sub].name, sub);
    std::vector<Folder> now;
    now.reserve(subfolderNames.size());
    for (const QByteArray& name : subfolderNames) {
        const auto known = before.constFind(name);
        if (known != before.constEnd()) {
            now.push_back(*known);
            // What stays in the hash after the loop is the subfolders no longer there. With a and
            // b before and b and c now, b keeps its record, c gets a new one and a is dropped.
            before.erase(known);
        } else {
            now.push_back(add(folder, name));
        }
    }
    for (const Folder gone : std::as_const(before))
        drop(gone);
    // Replaces the list whole, including what add() appended to it and the indexes just dropped.
    m_folders[folder].subfolders = std::move(now);
}

void DriveFileNumbers::setEmpty(Folder folder)
{
    const std::lock_guard lock(m_lock);
    forgetFiles(folder);
    for (const Folder sub : std::vector<Folder>(std::move(m_folders[folder].subfolders)))
        drop(sub);
    Record& record = m_folders[folder];
    record.subfolders = {};
    record.files = {};
    record.stamp.reset();
    record.settled = false;
}

void DriveFileNumbers::remove(Folder folder)
{
    if (folder == kRoot) {
        // Called before the lock is taken: setEmpty() locks the same mutex, which is not
        // recursive.
        setEmpty(folder);
        return;
    }
    const std::lock_guard lock(m_lock);
    std::vector<Folder>& siblings = m_folders[m_folders[folder].parent].subfolders;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), folder), siblings.end());
    drop(folder);
}

DriveFileNumbers::Counts DriveFileNumbers::counts() const
{
    const std::lock_guard lock(m_lock);
    // Freed records stay in the vector, so they are subtracted: 10 records with 3 free are 7
    // folders, the root included. A file with several hard links counts once.
    return { qsizetype(m_folders.size() - m_free.size()), m_folderOf.size() };
}

DriveFileNumbers::Folder DriveFileNumbers::add(Folder parent, const QByteArray& name)
{
    Folder folder;
    // A freed index is given out again, so a Folder kept after its removal may come to mean
    // another folder.
    if (!m_free.empty()) {
        folder = m_free.back();
        m_free.pop_back();
    } else {
        folder = Folder(m_folders.size());
        m_folders.emplace_back();
    }
    Record& record = m_folders[folder];
    record = Record {};
    record.parent = parent;
    record.name = name;
    m_folders[parent].subfolders.push_back(folder);
    return folder;
}

void DriveFileNumbers::forgetFiles(Folder folder)
{
    // A number met in another folder since (a hard link) stays with that one.
    for (const quint64 file : m_folders[folder].files) {
        const auto entry = m_folderOf.find(file);
        if (entry != m_folderOf.end() && *entry == folder)
            m_folderOf.erase(entry);
    }
}

// Frees the folder and everything below it with a list of pending indexes instead of recursion.
// The parent's subfolder list is left to the caller.
void DriveFileNumbers::drop(Folder folder)
{
    std::vector<Folder> pending { folder };
    while (!pending.empty()) {
        const Folder next = pending.back();
        pending.pop_back();
        forgetFiles(next);
        Record& record = m_folders[next];
        // The children are noted before the record is cleared, or they could no longer be found.
        pending.insert(pending.end(), record.subfolders.cbegin(), record.subfolders.cend());
        record = Record {};
        m_free.push_back(next);
    }
}

QByteArray DriveFileNumbers::pathOf(Folder folder) const
{
    // Climbs from the folder to the root, putting each name in front: b inside a gives "a/b", and
    // the root gives an empty path.
    QList<const QByteArray*> names;
    for (Folder at = folder; at != kRoot; at = m_folders[at].parent)
        names.prepend(&m_folders[at].name);
    QByteArray path;
    for (const QByteArray* name : std::as_const(names)) {
        if (!path.isEmpty())
            path += '/';
        path += *name;
    }
    return path;
}

} // namespace vt
