// The catalog's unsaved edits and the values shown for an item: the edit when
// there is one, else what was read from the file.
#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "library/StarRating.h"

#include "library/Orientation.h"
#include "platform/TextCompare.h"

namespace vt {

namespace {

// A missing value equals nothing, not even an empty string.
bool sameText(const std::optional<QString>& a, const QString& b)
{
    return a && TextCompare::canonicalEqual(*a, b);
}

} // namespace

// To be called once the edit map holds its new value, since both the sort order and the search may
// depend on it. The flags say which of the drawn parts have become stale.
void ImageLibrary::afterEditMapAssigned(bool bumpTileText, bool bumpOrientation)
{
    sortOrderMayHaveChanged();
    rerunFindAfterEdit();
    if (bumpTileText)
        ++tileTextRevision;
    if (bumpOrientation)
        ++orientationRevision;
}

// Asks for a new search only when one is showing results for a text that isn't empty.
void ImageLibrary::rerunFindAfterEdit()
{
    if (findMatches && !findText->isEmpty())
        Q_EMIT findRunWanted(true, 0.05);
}

// Takes the six edit maps by value, so later edits leave the snapshot as it was.
EditSnapshot ImageLibrary::editMaps() const
{
    EditSnapshot snapshot;
    snapshot.captions = editedCaptions.get();
    snapshot.texts = editedTextFields.get();
    snapshot.lists = editedListFields.get();
    snapshot.places = editedLocationShown.get();
    snapshot.orientations = editedOrientations.get();
    snapshot.ratings = editedRatings.get();
    return snapshot;
}

EditSnapshot ImageLibrary::editSnapshot() const
{
    EditSnapshot snapshot = editMaps();
    snapshot.changedFiles = changedIDs.get();
    snapshot.missingFiles = missingIDs.get();
    snapshot.fileNotes = fileNotes.get();
    return snapshot;
}

// An edit wins if the item has an entry at all. Without one, a snapshot that holds no edits gives
// the file's own value, so the fallback rules live in one place for all these getters.
std::optional<qint64> ImageLibrary::effectiveRating(const ImageAsset& asset) const
{
    // The record keeps whatever a file said; what is shown stays a rating.
    const auto it = editedRatings->constFind(asset.id());
    if (it != editedRatings->constEnd())
        return StarRating::legal(*it);
    return EditSnapshot::noEdits().rating(asset);
}

std::optional<QString> ImageLibrary::effectiveCaption(const ImageAsset& asset) const
{
    const auto it = editedCaptions->constFind(asset.id());
    // An entry holding an empty caption still wins: the item shows no caption, not the file's.
    if (it != editedCaptions->constEnd())
        return *it;
    return EditSnapshot::noEdits().caption(asset);
}

// Edits are kept by field, then by item. Another item's edit in the same field doesn't count, and
// the lookup falls through to the file.
std::optional<QString> ImageLibrary::effectiveText(MetaField field, const ImageAsset& asset) const
{
    const auto fieldIt = editedTextFields->constFind(field);
    if (fieldIt != editedTextFields->constEnd()) {
        const auto it = fieldIt->constFind(asset.id());
        if (it != fieldIt->constEnd())
            return *it;
    }
    return EditSnapshot::noEdits().text(field, asset);
}

QStringList ImageLibrary::effectiveList(MetaField field, const ImageAsset& asset) const
{
    const auto fieldIt = editedListFields->constFind(field);
    if (fieldIt != editedListFields->constEnd()) {
        const auto it = fieldIt->constFind(asset.id());
        if (it != fieldIt->constEnd())
            return *it;
    }
    return EditSnapshot::noEdits().list(field, asset);
}

QList<ShownPlace> ImageLibrary::effectiveShown(const ImageAsset& asset) const
{
    const auto it = editedLocationShown->constFind(asset.id());
    if (it != editedLocationShown->constEnd())
        return *it;
    return EditSnapshot::noEdits().shown(asset);
}

// Falls back to 1 when the file states nothing and, unlike shownOrientation, takes no account of a
// video's track.
int ImageLibrary::effectiveOrientation(const ImageAsset& asset) const
{
    const auto it = editedOrientations->constFind(asset.id());
    if (it != editedOrientations->constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    return ext && ext->orientation() ? int(*ext->orientation()) : 1;
}

std::optional<int> ImageLibrary::shownOrientation(const ImageAsset& asset) const
{
    const auto it = editedOrientations->constFind(asset.id());
    return shownOrientation(
        asset, it != editedOrientations->constEnd() ? std::optional<int>(*it) : std::nullopt);
}

// For a picture the edit replaces the file's value: file 6 and edit 3 give 3. For a video the edit
// is combined with the track's own turn, and each counts as 1 when absent, so a video never takes
// the empty return at the end.
std::optional<int> ImageLibrary::shownOrientation(const ImageAsset& asset, std::optional<int> edit)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (asset.mediaKind() == MediaKind::video) {
        const int base = ext && ext->videoTrackOrientation() ? int(*ext->videoTrackOrientation()) : 1;
        return Orientation::combined(base, edit.value_or(1));
    }
    if (edit)
        return edit;
    if (ext && ext->orientation())
        return int(*ext->orientation());
    return std::nullopt;
}

// Compares the catalog with what was last read from the file and returns at the first difference.
// The file itself isn't opened. With no record to compare, an edit to rating, caption or text
// counts as a change.
bool ImageLibrary::hasCatalogOnlyChanges(const ImageAsset& asset) const
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const QUuid id = asset.id();
    if (const auto label = asset.label()) {
        if (!ext || !ext->sidecarLabel() || *ext->sidecarLabel() != LabelColors::rawValue(*label))
            return true;
    }
    if (const auto it = editedRatings->constFind(id); it != editedRatings->constEnd()) {
        // Compares the rating as stored, not the legal one that effectiveRating shows.
        if (!ext || !ext->rating() || *ext->rating() != *it)
            return true;
    }
    if (const auto it = editedCaptions->constFind(id); it != editedCaptions->constEnd()) {
        if (!ext || !sameText(ext->caption(), *it))
            return true;
    }
    for (auto field = editedTextFields->cbegin(); field != editedTextFields->cend(); ++field) {
        const auto it = field->constFind(id);
        if (it == field->constEnd())
            continue;
        // A field with no counterpart in the record can't be compared, so its edit counts as a
        // change.
        const MetaFields::TextPath path = MetaFields::textKeyPath(field.key());
        if (!path || !ext || !sameText((ext->*path)(), *it))
            return true;
    }
    for (auto field = editedListFields->cbegin(); field != editedListFields->cend(); ++field) {
        const auto it = field->constFind(id);
        if (it == field->constEnd())
            continue;
        const MetaFields::ListPath path = MetaFields::listKeyPath(field.key());
        if (!path)
            return true;
        // A missing record stands for an empty list here, so an edit to an empty list is no
        // change, whereas an edit to an empty caption would be one.
        const QStringList fileList = ext ? (ext->*path)() : QStringList();
        if (fileList.size() != it->size())
            return true;
        // Order matters: the same keywords in another sequence count as a change.
        for (qsizetype i = 0; i < fileList.size(); ++i) {
            if (!TextCompare::canonicalEqual(fileList[i], it->at(i)))
                return true;
        }
    }
    if (const auto it = editedLocationShown->constFind(id); it != editedLocationShown->constEnd()) {
        // A file that states no places differs from any edit, even an empty one.
        if (!ext || !ext->locationShown())
            return true;
        const QList<ShownPlace> filePlaces = *ext->locationShown();
        if (filePlaces.size() != it->size())
            return true;
        for (qsizetype i = 0; i < filePlaces.size(); ++i) {
            ShownPlace a = filePlaces[i];
            ShownPlace b = it->at(i);
            // The origin is cleared on both copies, so places that differ in nothing else count as
            // equal.
            a.origin.reset();
            b.origin.reset();
            if (!(a == b))
                return true;
        }
    }
    // Orientation isn't compared: having an edit is enough, even one equal to the file's value.
    return editedOrientations->contains(id);
}

} // namespace vt
