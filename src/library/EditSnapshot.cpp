#include "library/EditSnapshot.h"

#include "filestate/FileStatus.h"
#include "library/ImageAsset.h"
#include "library/PresentedCaption.h"
#include "library/StarRating.h"

namespace vt {

std::optional<QString> EditSnapshot::caption(const ImageAsset& asset) const
{
    const auto it = captions.constFind(asset.id());
    if (it != captions.constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext)
        return std::nullopt;
    return presentedCaption(ext->caption(), ext->make());
}

std::optional<QString> EditSnapshot::text(MetaField field, const ImageAsset& asset) const
{
    const auto fieldIt = texts.constFind(field);
    if (fieldIt != texts.constEnd()) {
        const auto it = fieldIt->constFind(asset.id());
        if (it != fieldIt->constEnd())
            return *it;
    }
    const MetaFields::TextPath path = MetaFields::textKeyPath(field);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!path || !ext)
        return std::nullopt;
    return (ext->*path)();
}

QStringList EditSnapshot::list(MetaField field, const ImageAsset& asset) const
{
    const auto fieldIt = lists.constFind(field);
    if (fieldIt != lists.constEnd()) {
        const auto it = fieldIt->constFind(asset.id());
        if (it != fieldIt->constEnd())
            return *it;
    }
    const MetaFields::ListPath path = MetaFields::listKeyPath(field);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!path || !ext)
        return {};
    return (ext->*path)();
}

QList<ShownPlace> EditSnapshot::shown(const ImageAsset& asset) const
{
    const auto it = places.constFind(asset.id());
    if (it != places.constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->locationShown())
        return {};
    return *ext->locationShown();
}

std::optional<qint64> EditSnapshot::rating(const ImageAsset& asset) const
{
    const auto it = ratings.constFind(asset.id());
    if (it != ratings.constEnd())
        return StarRating::legal(*it);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->rating())
        return std::nullopt;
    return StarRating::legal(*ext->rating());
}

std::pair<qint64, qint64> EditSnapshot::displayedSize(const ImageAsset& asset) const
{
    if (!asset.metadata())
        return { 0, 0 };
    int orientation = 1;
    const auto it = orientations.constFind(asset.id());
    if (it != orientations.constEnd())
        orientation = *it;
    else if (const ExtendedMetadata* ext = asset.extendedMetadata(); ext && ext->orientation())
        orientation = int(*ext->orientation());
    const qint64 w = asset.metadata()->pixelWidth;
    const qint64 h = asset.metadata()->pixelHeight;
    if (orientation >= 5 && orientation <= 8)
        return { h, w };
    return { w, h };
}

const EditSnapshot& EditSnapshot::noEdits()
{
    static const EditSnapshot empty;
    return empty;
}

int EditSnapshot::fileStatusRank(const QUuid& id) const
{
    const auto note = fileNotes.constFind(id);
    return FileStatus::rank(changedFiles.contains(id), missingFiles.contains(id),
        note == fileNotes.cend() ? std::nullopt : std::optional<FileNote>(*note));
}

} // namespace vt
