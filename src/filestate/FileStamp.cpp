#include "filestate/FileStamp.h"

#include "library/RecordCompare.h"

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

std::size_t qHash(const FileStamp& stamp, std::size_t seed)
{
    return RecordCompare::hash(RecordCompare::hash(seed, stamp.modified), stamp.size);
}

} // namespace vt
