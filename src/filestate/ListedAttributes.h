#pragma once

#include "platform/FileOrigin.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace vt {

// The file number, device and sub-second times of a folder's files, read in
// one pass over the folder (one directory read and one statx per name, relative
// to the open folder) rather than a path lookup per file. One instance per
// folder scan, used by one task at a time; no lock.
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

    // Attributes a test pretends the file system does not give: "fileid",
    // "devid", "crtime", "modtime", "linkcount".
    static QSet<QString>& leaveOutForTests();

    // The file's entry, handed out once; none for a folder, a link, a file with
    // more than one hard link or a file lacking an attribute, whose caller then
    // reads the file itself.
    std::optional<Entry> entry(const QString& filePath);

    int fromListing() const { return m_fromListing; }
    int lookedUp() const { return m_lookedUp; }
    int listingCalls() const { return m_listingCalls; }

private:
    QHash<QByteArray, Entry> list(const QString& folder);

    QHash<QString, QHash<QByteArray, Entry>> m_folders;
    int m_fromListing = 0;
    int m_lookedUp = 0;
    int m_listingCalls = 0;
};

} // namespace vt
