#include "catalog/CatalogTile.h"

#include "catalog/CatalogDataCoding.h"

namespace vt {

PlistValue CatalogTile::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("id"), id);
    writer.field(QStringLiteral("path"), path);
    writer.field(QStringLiteral("metadata"), metadata);
    writer.field(QStringLiteral("identity"), identity);
    writer.field(QStringLiteral("relocationDeclined"), relocationDeclined);
    writer.field(QStringLiteral("label"), label);
    writer.field(QStringLiteral("needsEmbed"), needsEmbed);
    writer.field(QStringLiteral("pendingEmbedFields"), pendingEmbedFields);
    writer.field(QStringLiteral("hidden"), hidden);
    writer.field(QStringLiteral("editedRating"), editedRating);
    writer.field(QStringLiteral("editedCaption"), editedCaption);
    writer.field(QStringLiteral("editedFields"), editedFields);
    writer.field(QStringLiteral("editedLocationShown"), editedLocationShown);
    writer.field(QStringLiteral("mediaKind"), mediaKind);
    writer.field(QStringLiteral("fileStamp"), fileStamp);
    writer.field(QStringLiteral("editedOrientation"), editedOrientation);
    writer.field(QStringLiteral("noPicture"), noPicture);
    writer.field(QStringLiteral("sharpenPreview"), sharpenPreview);
    writer.field(QStringLiteral("addStopped"), addStopped);
    writer.field(QStringLiteral("contentType"), contentType);
    PlistValue::Dictionary dictionary = writer.result().toDictionary();
    if (editedListFields)
        dictionary.insert(QStringLiteral("editedListFields"), CatalogDataCoding::encode(*editedListFields));
    return dictionary;
}

Decoded<CatalogTile> CatalogTile::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "CatalogTile");
    CatalogTile tile;
    reader.field(QStringLiteral("id"), tile.id);
    reader.field(QStringLiteral("path"), tile.path);
    reader.field(QStringLiteral("metadata"), tile.metadata);
    reader.field(QStringLiteral("identity"), tile.identity);
    reader.field(QStringLiteral("relocationDeclined"), tile.relocationDeclined);
    reader.field(QStringLiteral("label"), tile.label);
    reader.field(QStringLiteral("needsEmbed"), tile.needsEmbed);
    reader.field(QStringLiteral("pendingEmbedFields"), tile.pendingEmbedFields);
    reader.field(QStringLiteral("hidden"), tile.hidden);
    reader.field(QStringLiteral("editedRating"), tile.editedRating);
    reader.field(QStringLiteral("editedCaption"), tile.editedCaption);
    reader.field(QStringLiteral("editedFields"), tile.editedFields);
    reader.field(QStringLiteral("editedLocationShown"), tile.editedLocationShown);
    reader.field(QStringLiteral("mediaKind"), tile.mediaKind);
    reader.field(QStringLiteral("fileStamp"), tile.fileStamp);
    reader.field(QStringLiteral("editedOrientation"), tile.editedOrientation);
    reader.field(QStringLiteral("noPicture"), tile.noPicture);
    reader.field(QStringLiteral("sharpenPreview"), tile.sharpenPreview);
    reader.field(QStringLiteral("addStopped"), tile.addStopped);
    reader.field(QStringLiteral("contentType"), tile.contentType);
    Decoded<CatalogTile> decoded = reader.finish(std::move(tile));
    if (!decoded)
        return decoded;
    CatalogTile result = std::move(decoded).value();
    const QString key = QStringLiteral("editedListFields");
    if (auto why = CatalogDataCoding::decode(stored.value(key), result.editedListFields))
        return CatalogDataCoding::failure("CatalogTile", key, *why);
    return result;
}

} // namespace vt
