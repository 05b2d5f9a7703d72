#include "library/FileIdentityCoding.h"

#include "platform/RecordCompare.h"

namespace vt {

namespace {

constexpr QChar kOriginSeparator = QChar(u'\0');

} // namespace

PlistValue encodePlist(const FileIdentity& identity)
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("volumeID"), storedVolumeID(identity));
    writer.field(QStringLiteral("fileID"), quint64(identity.fileID));
    return writer.result();
}

Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>)
{
    Coding::RecordReader reader(stored, "FileIdentity");
    QString volume;
    quint64 fileID = 0;
    reader.field(QStringLiteral("volumeID"), volume);
    reader.field(QStringLiteral("fileID"), fileID);
    return reader.finish(storedIdentity(volume, fileID));
}

QString storedVolumeID(const FileIdentity& identity)
{
    if (!identity.origin)
        return identity.volumeID;
    return identity.volumeID + kOriginSeparator + identity.origin->text();
}

FileIdentity storedIdentity(const QString& storedVolumeID, quint64 fileID)
{
    const qsizetype separator = storedVolumeID.indexOf(kOriginSeparator);
    if (separator < 0)
        return FileIdentity { storedVolumeID, fileID };
    return FileIdentity { storedVolumeID.left(separator), fileID,
        FileOrigin::fromText(QStringView(storedVolumeID).mid(separator + 1)) };
}

std::size_t qHash(const FileIdentity& identity, std::size_t seed)
{
    seed = RecordCompare::hash(seed, identity.volumeID);
    return RecordCompare::hash(seed, quint64(identity.fileID));
}

} // namespace vt
