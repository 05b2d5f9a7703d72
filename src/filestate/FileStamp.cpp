#include "filestate/FileStamp.h"

#include "platform/RecordCompare.h"

#include <QFile>

#include <sys/stat.h>

namespace vt {

bool FileStamp::operator==(const FileStamp& other) const
{
    return RecordCompare::equal(modified, other.modified) && size == other.size;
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

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp { double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9,
        qint64(info.st_size) };
}

std::size_t qHash(const FileStamp& stamp, std::size_t seed)
{
    return RecordCompare::hash(RecordCompare::hash(seed, stamp.modified), stamp.size);
}

} // namespace vt
