#pragma once

#include "filestate/FileStamp.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <optional>

namespace vt {

// The files a walk found, by volume and file number, each with the identity
// and the stamp read of it, so that a search can tell a catalogued file from a
// new one given its freed number. A later entry for a number replaces the
// earlier one. Any thread; one user at a time.
class IdentityMap {
public:
    struct Entry {
        QString path;
        FileIdentity identity;
        std::optional<FileStamp> stamp;
    };

    void insert(const Entry& entry);

    // Where the file that `wanted` was read of lies: an entry with its volume
    // and number that the identity confirms, by the origins or, where they
    // cannot tell, by the catalogued file's recorded `stamp`.
    std::optional<QString> find(const FileIdentity& wanted, const std::optional<FileStamp>& stamp) const;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QHash<QPair<QString, quint64>, Entry> m_entries;
};

} // namespace vt
