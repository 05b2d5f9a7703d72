/*
 * Answers what an item shows from the snapshot's own copies of the edits. The value readers build
 * a short-lived EditedValues view over those members and pass its answer on, so the rule of edit
 * before file value is kept there alone; the displayed size and the file-status rank are worked
 * out here.
 */
#include "library/EditSnapshot.h"

#include "filestate/FileStatus.h"
#include "library/ImageAsset.h"

namespace vt {

std::optional<QString> EditSnapshot::caption(const ImageAsset& asset) const
{
    return values().caption(asset);
}

std::optional<QString> EditSnapshot::text(MetaField field, const ImageAsset& asset) const
{
    return values().text(field, asset);
}

QStringList EditSnapshot::list(MetaField field, const ImageAsset& asset) const
{
    return values().list(field, asset);
}

QList<ShownPlace> EditSnapshot::shown(const ImageAsset& asset) const
{
    return values().shown(asset);
}

std::optional<qint64> EditSnapshot::rating(const ImageAsset& asset) const
{
    return values().rating(asset);
}

std::pair<qint64, qint64> EditSnapshot::displayedSize(const ImageAsset& asset) const
{
    if (!asset.metadata())
        return { 0, 0 };
    const int orientation = values().orientation(asset);
    const qint64 w = asset.metadata()->pixelWidth;
    const qint64 h = asset.metadata()->pixelHeight;
    // EXIF orientations 5 to 8 hold a quarter turn: 6000 by 4000 pixels with orientation 6 give
    // 4000 by 6000, with 3 they stay as stored.
    if (orientation >= 5 && orientation <= 8)
        return { h, w };
    return { w, h };
}

const EditSnapshot& EditSnapshot::noEdits()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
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
