#pragma once

#include "filestate/FileStamp.h"
#include "library/AssetMetadata.h"
#include "library/LabelColor.h"
#include "library/VideoDetails.h"
#include "metadata/MediaKind.h"
#include "platform/FileIdentity.h"

#include <QByteArrayView>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <utility>

namespace vt {

// One catalogued item. Copies are cheap: every copy shares one body until a copy
// is changed. Items are equal and hash alike exactly when their ids are equal.
//
// The fixed fields (id, path, fileExtension, contentType, volumeRoot) are set
// when the value is made; an item whose fixed field must change is replaced by
// a new value. The item's file URL is held as its local path.
class ImageAsset {
public:
    ImageAsset(const QUuid& id, const QString& path, const QString& fileExtension,
        const std::optional<QString>& contentType = std::nullopt,
        const std::optional<QString>& volumeRoot = std::nullopt, MediaKind mediaKind = MediaKind::image);
    ImageAsset(const ImageAsset&);
    ImageAsset(ImageAsset&&) noexcept;
    ImageAsset& operator=(const ImageAsset&);
    ImageAsset& operator=(ImageAsset&&) noexcept;
    ~ImageAsset();

    const QUuid& id() const;
    const QString& path() const;
    // The collation key of the path's file name (TextCompare's localized
    // standard order, compared with TextCompare::compareKeyBytes); made on
    // first use and kept with the item. Safe on any thread.
    QByteArray nameSortKey() const;
    // The same key without a copy: valid while this item or a copy sharing its
    // body lives unchanged.
    QByteArrayView keptNameSortKey() const;
    // Lower-cased extension of the path, or the content-type code of a file without one.
    const QString& fileExtension() const;
    // The content-type code of a file without an extension.
    const std::optional<QString>& contentType() const;
    // Root folder of the drive holding the file; none on the startup disk.
    const std::optional<QString>& volumeRoot() const;

    // Absent when the file has not been read or its reading failed.
    const std::optional<AssetMetadata>& metadata() const;
    // Every assignment and every change gives a new stamp, equal value or not.
    void setMetadata(std::optional<AssetMetadata> metadata);
    template <class Change> void updateMetadata(Change&& change) { change(mutableMetadata()); }
    // Random, never 0; replaced with every change of metadata. Never stored.
    quint64 metadataStamp() const;
    // As the metadata stamp, but kept through a change of the record's location
    // zone alone (setLocationZone): what is worked out from the record, the
    // capture moment included, stays as it was. Never stored.
    quint64 factsStamp() const;
    // Stores the zone that the boundary map in use gives at the record's
    // position, and that map's version: the zone the capture moment looks up
    // there anyway. A new metadata stamp, the same facts stamp. Nothing
    // without extended metadata.
    void setLocationZone(const QString& zone, const QString& map);

    const std::optional<FileIdentity>& identity() const;
    void setIdentity(const std::optional<FileIdentity>& identity);
    bool relocationDeclined() const;
    void setRelocationDeclined(bool declined);
    std::optional<LabelColor> label() const;
    void setLabel(std::optional<LabelColor> label);
    MediaKind mediaKind() const;
    void setMediaKind(MediaKind kind);
    // 0 when made; raised each time the file's content is taken in anew. Never stored.
    qint64 contentVersion() const;
    void raiseContentVersion();
    // The file's stamp as the catalog last accepted it.
    const std::optional<FileStamp>& fileStamp() const;
    void setFileStamp(const std::optional<FileStamp>& stamp);
    // The stamp for which making a picture failed.
    const std::optional<FileStamp>& noPicture() const;
    void setNoPicture(const std::optional<FileStamp>& stamp);

    // The type text for display: the record's type description (even when
    // empty); without a record the cached file facts' type, else the upper-cased
    // extension, else the upper-cased remembered content-type code, else empty.
    QString effectiveType() const;
    // The record's pixel size, orientation not applied; 0 without a record.
    qint64 effectivePixelWidth() const;
    qint64 effectivePixelHeight() const;
    // The extended metadata of the record; null without one.
    const ExtendedMetadata* extendedMetadata() const;

    // Copies the texts that are present; sets the position only when both
    // latitude and longitude are present, and the altitude with its reference
    // flag only then. Never clears a field.
    static void applyVideoDetails(const VideoDetails::Found& found, ExtendedMetadata& metadata);

    // Carries the user's GPS choice and the moved-later mark from an item's old
    // record into the one just read from its file; changes only `into`. With
    // `keepChoice` the old trust choice fills an absent one.
    static void carryGPS(
        const std::optional<AssetMetadata>& from, std::optional<AssetMetadata>& into, bool keepChoice);

    // The lower-cased extension of a path ("" for ".profile" or "name.").
    static QString extensionOf(const QString& path);
    // A random stamp from 1 to 2^64-1; safe on any thread.
    static quint64 newMetadataStamp();

    bool operator==(const ImageAsset& other) const;
    // Whether both are copies of one value, unchanged since copied.
    bool sharesValueWith(const ImageAsset& other) const { return d == other.d; }
    // The value this is a copy of: equal for two items exactly when they share
    // it, and unique among the values alive.
    const void* valueIdentity() const { return d.constData(); }

private:
    std::optional<AssetMetadata>& mutableMetadata();

    struct Body;
    QSharedDataPointer<Body> d;
};

std::size_t qHash(const ImageAsset& item, std::size_t seed = 0);

} // namespace vt

template <> struct std::hash<vt::ImageAsset> {
    std::size_t operator()(const vt::ImageAsset& item) const noexcept { return vt::qHash(item); }
};
