#pragma once

#include "filestate/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <mutex>
#include <optional>

namespace vt {

// The media files the application wrote itself, with each file's size and
// modification time right after the write, kept across runs in "Own Writes.plist"
// so that a later check takes such a file for the application's own change and
// not for another program's. Read from disk once, rewritten whole at every
// note. Any thread; one lock covers the record in memory and on disk.
class OwnWrites {
public:
    struct Entry {
        qint64 size = 0;
        double modified = 0; // seconds since 1970, nanoseconds as the fraction
        double noted = 0; // when the write was recorded, seconds since 1970
        bool operator==(const Entry&) const = default;
    };
    using Map = QHash<QString, Entry>;

    // Entries this old or older are dropped; at most this many are kept.
    static constexpr double kMaxAgeSeconds = 7776000; // 90 days
    static constexpr qsizetype kMaxEntries = 50000;

    // The record kept in `file`.
    explicit OwnWrites(QString file);

    // The application's record, $XDG_DATA_HOME/Vantorelle/Own Writes.plist,
    // its place worked out on first use.
    static OwnWrites& shared();

    // Records each written file (path, stamp read right after the write) at
    // `now` (seconds since 1970), prunes, and rewrites the file. A failure to
    // write is ignored: the record in memory stays up to date.
    void note(const QList<QPair<QString, FileStamp>>& written, double now);
    // The file is exactly as the application left it: same size, modification
    // time within 1 s.
    bool isOwn(const QString& path, const FileStamp& current);

    QString file() const { return m_file; }

    // The bytes of the record's file and back. Decoding skips an entry that
    // lacks a key or has a wrong type and keeps the others; bytes that are no
    // property list give an empty map.
    static QByteArray encode(const Map& entries);
    static Map decode(const QByteArray& bytes);

private:
    void loadLocked();

    QString m_file;
    std::mutex m_lock;
    std::optional<Map> m_cache;
};

} // namespace vt
