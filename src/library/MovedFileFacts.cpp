#include "library/MovedFileFacts.h"

#include <QFile>

#include <sys/stat.h>

namespace vt::MovedFileFacts {

namespace {

// Seconds between 1970-01-01 and 2001-01-01.
constexpr double kReferenceSeconds = 978307200.0;

bool statOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

PlistDate modifiedOf(const struct stat& info)
{
    return { double(info.st_mtim.tv_sec) - kReferenceSeconds + double(info.st_mtim.tv_nsec) / 1e9 };
}

} // namespace

MovedFile record(const QUuid& id, const QString& original, const QString& destination)
{
    MovedFile moved;
    moved.id = id;
    moved.originalURL = original;
    moved.destinationURL = destination;
    moved.identity = FileIdentity::of(destination);
    struct stat info { };
    if (statOf(destination, info)) {
        moved.size = qint64(info.st_size);
        moved.modified = modifiedOf(info);
    }
    return moved;
}

bool isSameFile(const MovedFile& record, const QString& path)
{
    struct stat info { };
    const bool seenUnchanged = record.size && record.modified && statOf(path, info)
        && qint64(info.st_size) == *record.size && modifiedOf(info) == *record.modified;
    if (record.identity) {
        const std::optional<FileIdentity> now = FileIdentity::of(path);
        return now && record.identity->isSameFile(*now, seenUnchanged);
    }
    return seenUnchanged;
}

} // namespace vt::MovedFileFacts
