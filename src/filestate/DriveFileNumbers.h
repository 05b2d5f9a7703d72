#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <mutex>
#include <optional>
#include <vector>

namespace vt {

// The folders of one drive as its walks last saw them, and which folder holds
// each regular file, by file number. Names are kept per folder only, so a
// file costs its number twice (in its folder's list and in the lookup table):
// the file's name is read from its folder when it is asked for. One walk at a
// time writes; lookups on any thread read. Guarded by its own lock.
class DriveFileNumbers {
public:
    using Folder = quint32;
    static constexpr Folder kRoot = 0;

    // What a folder's own inode said when it was read. A rename, creation or
    // removal in the folder changes its change time, which no program can set.
    struct Stamp {
        quint64 inode = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    struct Counts {
        qsizetype folders = 0;
        qsizetype files = 0;
    };

    DriveFileNumbers();

    // The folder holding the file with this number, as a path below the drive
    // root ("" for the root itself); none when no walk has seen it.
    std::optional<QByteArray> folderOf(quint64 fileNumber) const;

    // The folder at this path below the root ("a/b"), added with the folders
    // above it, unread, when it is not known.
    Folder folderAt(const QByteArray& relative);
    QByteArray relativePath(Folder folder) const;
    QList<Folder> subfolders(Folder folder) const;

    // The stamp under which the folder's contents were read; none when it was
    // never read or was read too soon after a change to trust (it is read
    // again).
    std::optional<Stamp> settledStamp(Folder folder) const;

    // What reading the folder found. Subfolders keep their own records by name;
    // those no longer there go with everything below them.
    void setRead(Folder folder, const Stamp& stamp, bool settled, std::vector<quint64> files,
        const QList<QByteArray>& subfolderNames);
    // The folder cannot be read now: it holds nothing until it can.
    void setEmpty(Folder folder);
    // The folder is gone, with everything below it. The root stays.
    void remove(Folder folder);

    Counts counts() const;

private:
    struct Record {
        Folder parent = kRoot;
        bool settled = false;
        std::optional<Stamp> stamp;
        QByteArray name;
        std::vector<Folder> subfolders;
        std::vector<quint64> files;
    };

    Folder add(Folder parent, const QByteArray& name);
    void forgetFiles(Folder folder);
    void drop(Folder folder);
    QByteArray pathOf(Folder folder) const;

    mutable std::mutex m_lock;
    std::vector<Record> m_folders;
    std::vector<Folder> m_free;
    QHash<quint64, Folder> m_folderOf;
};

} // namespace vt
