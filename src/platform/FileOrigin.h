#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

struct statx;

namespace vt {

// What a file has from its making on and a later file given its freed inode
// number does not: its birth time, or, on file systems that keep none, its
// inode generation. Linux file systems give a freed number to the next new file
// at once, so a number alone never tells that a file is the one it was.
struct FileOrigin {
    enum class Kind { birth, generation };

    Kind kind = Kind::birth;
    // Nanoseconds since 1970-01-01 UTC for a birth; the generation number.
    qint64 value = 0;

    bool operator==(const FileOrigin& other) const = default;

    // Of the path itself, a final link not followed; none when the file system
    // gives neither or the path cannot be examined.
    static std::optional<FileOrigin> of(const QString& path);
    // The same from a statx of the path already made with STATX_TYPE,
    // STATX_INO and STATX_BTIME asked; of a name in an open folder.
    static std::optional<FileOrigin> of(const QString& path, const struct statx& info);
    static std::optional<FileOrigin> of(int folder, const QByteArray& name, const struct statx& info);

    // "b" or "g" and the value in decimal.
    QString text() const;
    // None for anything but such a text.
    static std::optional<FileOrigin> fromText(QStringView text);
};

} // namespace vt
