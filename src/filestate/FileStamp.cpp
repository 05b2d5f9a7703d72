/*
 * Makes a file's change stamp from its modification time and size, stores and reads it, and judges
 * whether a later stamp means a change. operator== is exact, while differs() allows for coarse
 * clocks and disks that keep local time.
 */
#include "filestate/FileStamp.h"

#include "platform/RecordCompare.h"

#include <QFile>

#include <cmath>
#include <sys/stat.h>

namespace vt {

bool FileStamp::operator==(const FileStamp& other) const
{
    return RecordCompare::equal(modified, other.modified) && size == other.size;
}

bool FileStamp::differs(const FileStamp& current, bool localTimeDisk) const
{
    // A change of size decides at once, whatever the times say.
    if (size != current.size)
        return true;
    const double drift = current.modified - modified;
    if (localTimeDisk) {
        // Up to 26 hours: zones reach from -12 to +14.
        const double hours = std::round(std::fabs(drift) / 3600.0);
        // Two seconds of play on either side of the whole hour: a drift of 7201 s rounds to 2
        // hours and is 1 s off, so it is no change. 1800 s rounds to 1 hour but is 1800 s off, so
        // it is one.
        if (hours >= 1 && hours <= 26 && std::fabs(std::fabs(drift) - hours * 3600.0) <= 2.0)
            return false;
    }
    // Only a time more than one second later counts, which absorbs rounding between file systems.
    return drift > 1.0;
}

const QSet<QString>& FileStamp::localTimeFileSystems()
{
    // "vfat" is the Linux name of FAT.
    static const QSet<QString> names { QStringLiteral("msdos"), QStringLiteral("exfat"),
        QStringLiteral("vfat") };
    return names;
}

PlistValue FileStamp::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("modified"), modified);
    writer.field(QStringLiteral("size"), size);
    return writer.result();
}

Decoded<FileStamp> FileStamp::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "FileStamp");
    FileStamp stamp;
    reader.field(QStringLiteral("modified"), stamp.modified);
    reader.field(QStringLiteral("size"), stamp.size);
    return reader.finish(stamp);
}

namespace {

// One formula for both readings, so that stamps of one file compare equal.
FileStamp stampOf(qint64 seconds, qint64 nanoseconds, qint64 size)
{
    return FileStamp { double(seconds) + double(nanoseconds) / 1e9, size };
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info.st_mtim.tv_sec, info.st_mtim.tv_nsec, qint64(info.st_size));
}

FileStamp FileStamp::of(const struct statx& info)
{
    return stampOf(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec, qint64(info.stx_size));
}

std::size_t qHash(const FileStamp& stamp, std::size_t seed)
{
    return RecordCompare::hash(RecordCompare::hash(seed, stamp.modified), stamp.size);
}

} // namespace vt
