#pragma once

#include "filestate/FileStamp.h"
#include "library/AssetMetadata.h"
#include "library/FileIdentityCoding.h"
#include "library/ShownPlace.h"
#include "platform/Coding.h"
#include "platform/FileIdentity.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// One catalogued item as catalog.plist stores it. Keys are the field names;
// "id" and "path" are required, every other key is left out when unset. Flags
// are written only as true.
struct CatalogTile {
    QString id; // upper-case UUID text
    QString path; // absolute path of the item's file
    std::optional<AssetMetadata> metadata;
    std::optional<FileIdentity> identity;
    std::optional<bool> relocationDeclined;
    std::optional<qint64> label; // LabelColor number 1 to 9
    std::optional<bool> needsEmbed;
    std::optional<QStringList> pendingEmbedFields; // MetaField raw texts, ascending
    std::optional<bool> hidden;
    std::optional<qint64> editedRating;
    std::optional<QString> editedCaption;
    std::optional<QMap<QString, QString>> editedFields;
    std::optional<QList<ShownPlace>> editedLocationShown;
    std::optional<QMap<QString, QStringList>> editedListFields;
    std::optional<QString> mediaKind; // "video" only
    std::optional<FileStamp> fileStamp;
    std::optional<qint64> editedOrientation;
    std::optional<FileStamp> noPicture;
    std::optional<bool> sharpenPreview;
    std::optional<bool> addStopped;
    std::optional<QString> contentType;

    bool operator==(const CatalogTile&) const = default;

    PlistValue toPlist() const;
    static Decoded<CatalogTile> fromPlist(const PlistValue& stored);
};

} // namespace vt
