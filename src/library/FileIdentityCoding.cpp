/*
 * Turns file identities into property list records and back, and hashes them. Encoding asks
 * storedOrigin for the optional origin text, while decoding reads the three fields and leaves it
 * to storedIdentity to put them together. Records in the earlier combined form are therefore
 * understood on reading, but writing always uses separate keys.
 */
#include "library/FileIdentityCoding.h"

#include "platform/RecordCompare.h"

namespace vt {

namespace {

// Earlier versions wrote the origin into "volumeID", after a NUL.
constexpr QChar kEarlierSeparator = QChar(u'\0');

} // namespace

PlistValue encodePlist(const FileIdentity& identity)
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("volumeID"), identity.volumeID);
    writer.field(QStringLiteral("fileID"), quint64(identity.fileID));
    if (const std::optional<QString> origin = storedOrigin(identity))
        writer.field(QLatin1String(kFileOriginKey), *origin);
    return writer.result();
}

Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>)
{
    Coding::RecordReader reader(stored, "FileIdentity");
    QString volume;
    quint64 fileID = 0;
    std::optional<QString> origin;
    reader.field(QStringLiteral("volumeID"), volume);
    reader.field(QStringLiteral("fileID"), fileID);
    reader.field(QLatin1String(kFileOriginKey), origin);
    return reader.finish(storedIdentity(volume, fileID, origin));
}

std::optional<QString> storedOrigin(const FileIdentity& identity)
{
    if (!identity.origin)
        return std::nullopt;
    return identity.origin->text();
}

FileIdentity storedIdentity(const QString& volumeID, quint64 fileID, const std::optional<QString>& origin)
{
    // A present origin decides alone: the volume's text is then taken whole, even with a NUL in
    // it.
    if (origin)
        return FileIdentity { volumeID, fileID, FileOrigin::fromText(*origin) };
    const qsizetype separator = volumeID.indexOf(kEarlierSeparator);
    // The text is split only when what follows the first NUL reads as an origin; otherwise it
    // falls through and stays whole.
    if (separator >= 0)
        if (const std::optional<FileOrigin> earlier
            = FileOrigin::fromText(QStringView(volumeID).mid(separator + 1)))
            return FileIdentity { volumeID.left(separator), fileID, earlier };
    return FileIdentity { volumeID, fileID };
}

// The origin takes no part, so identities that differ only in their origin hash alike.
std::size_t qHash(const FileIdentity& identity, std::size_t seed)
{
    seed = RecordCompare::hash(seed, identity.volumeID);
    return RecordCompare::hash(seed, quint64(identity.fileID));
}

} // namespace vt
