#pragma once

#include "platform/FileOrigin.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace vt {

// The file number, device and sub-second times of a folder's files, read once
// per folder and handed out per file. Linux has no bulk attribute call: a
// folder is read name by name, one statx relative to the open folder each.
// A folder scan reads its entries through here as it walks, so what it learns
// of each entry is read once; a folder not read that way is listed whole at
// its first lookup. One instance per folder scan, used by one task at a time;
// no lock.
class ListedAttributes {
public:
    struct Entry {
        quint64 fileID = 0;
        dev_t device = 0;
        qint64 createdNanos = 0;
        qint64 modifiedNanos = 0;
        std::optional<FileOrigin> origin;

        bool operator==(const Entry&) const = default;
    };

    // The status of `name` (a link is not followed), relative to the folder
    // open as `fd`, or to the working folder with AT_FDCWD.
    static std::optional<struct statx> statusAt(int fd, const QByteArray& name);

    // `missing` names attributes taken as not given by the file system (tests
    // pretend so): "fileid", "devid", "crtime", "modtime", "linkcount".
    explicit ListedAttributes(const QSet<QString>& missing = {});

    // The status of `name` in the folder open as `fd`, whose path is `folder`,
    // read relative to it so that a path longer than PATH_MAX is read as any
    // other; the entry of a plain file is kept for entry().
    std::optional<struct statx> read(int fd, const QString& folder, const QByteArray& name);
    // The same for a status the caller read itself (none when that failed).
    void take(int fd, const QString& folder, const QByteArray& name, const std::optional<struct statx>& info);

    // The file's entry, handed out once; none for a folder, a link, a file with
    // more than one hard link or a file lacking an attribute, whose caller then
    // reads the file itself.
    std::optional<Entry> entry(const QString& filePath);
    // The same for the name's bytes in the folder, as a walk has them.
    std::optional<Entry> entry(QStringView folder, const QByteArray& name);

    int fromListing() const { return m_fromListing; }
    int lookedUp() const { return m_lookedUp; }
    int listingCalls() const { return m_listingCalls; }

private:
    using Listing = QHash<QByteArray, Entry>;
    struct Held {
        QByteArray name;
        Entry entry;
    };
    void putHeldAway();
    Listing* known(QStringView folder);
    Listing& added(const QString& folder);
    // Reads every plain file of the folder by its path.
    void list(const QString& folder);

    bool m_complete = true;
    QHash<QString, Listing> m_folders;
    // The folder read last, looked up once for all its names.
    QString m_lastFolder;
    Listing* m_last = nullptr;
    // The entry of the plain file read last, and the listing it belongs to.
    std::optional<Held> m_held;
    Listing* m_heldIn = nullptr;
    int m_fromListing = 0;
    int m_lookedUp = 0;
    int m_listingCalls = 0;
};

} // namespace vt
