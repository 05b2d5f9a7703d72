#include "library/FileIdentityCoding.h"

#include "platform/RecordCompare.h"

namespace vt {

PlistValue encodePlist(const FileIdentity& identity)
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("volumeID"), identity.volumeID);
    writer.field(QStringLiteral("fileID"), quint64(identity.fileID));
    return writer.result();
}

Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>)
{
    Coding::RecordReader reader(stored, "FileIdentity");
    FileIdentity identity;
    quint64 fileID = 0;
    reader.field(QStringLiteral("volumeID"), identity.volumeID);
    reader.field(QStringLiteral("fileID"), fileID);
    identity.fileID = fileID;
    return reader.finish(std::move(identity));
}

std::size_t qHash(const FileIdentity& identity, std::size_t seed)
{
    seed = RecordCompare::hash(seed, identity.volumeID);
    return RecordCompare::hash(seed, quint64(identity.fileID));
}

} // namespace vt
