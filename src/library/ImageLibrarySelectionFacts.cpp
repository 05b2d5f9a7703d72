/*
 * Answers questions about the selection and about single items, for display and for deciding which
 * actions apply. Nothing here changes the library: the methods read the published catalog, the
 * edit maps and three sources of file state, namely the missing ids, the changed ids and the file
 * notes. Those sources can overlap for one item, so the methods that word or rank a state settle
 * which one counts. Methods given ids mostly walk the catalog, which leaves unknown ids out and
 * gives lists in catalog order.
 */
#include "library/ImageLibrary.h"

#include "capture/CaptureMoments.h"
#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "capture/GoProFirmware.h"
#include "filestate/FileStateMerge.h"
#include "filestate/FileStateWords.h"
#include "filestate/FileStatus.h"
#include "metadata/MediaFormats.h"

#include <QTimeZone>

namespace vt {

namespace {

// Returns a copy, so the result doesn't depend on the map staying as it is.
std::optional<FileNote> noteOf(const ImageLibrary::IDMap<FileNote>& notes, const QUuid& id)
{
    const auto it = notes.constFind(id);
    return it == notes.constEnd() ? std::nullopt : std::optional<FileNote>(*it);
}

bool hasNote(const ImageLibrary::IDMap<FileNote>& notes, const QUuid& id, FileNote::Kind kind)
{
    const auto note = noteOf(notes, id);
    return note && note->kind == kind;
}

} // namespace

// An entry with an empty field set counts as nothing pending.
ImageLibrary::IDSet ImageLibrary::selectedPendingIDs() const
{
    IDSet result;
    const IDSet& selected = selectedIDs.get();
    const auto& pending = pendingEmbedFields.get();
    for (const ImageAsset& asset : assets.get()) {
        if (!selected.contains(asset.id()))
            continue;
        const auto it = pending.constFind(asset.id());
        if (it != pending.constEnd() && !it->isEmpty())
            result.insert(asset.id());
    }
    return result;
}

// Finds the items with changes that their files cannot hold. For a file that can hold annotations,
// that is just an edited orientation with an extension outside the writable ones; for other files,
// any catalog-only change counts.
ImageLibrary::IDSet ImageLibrary::catalogOnlyChangeIDs(const IDSet& ids) const
{
    IDSet result;
    if (ids.isEmpty())
        return result;
    for (const ImageAsset& asset : assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        if (canHoldAnnotations(asset)) {
            // Such a file holds every annotation except, for some types, the orientation.
            if (editedOrientations->contains(asset.id())
                && !orientationWritableExtensions().contains(asset.fileExtension()))
                result.insert(asset.id());
        } else if (hasCatalogOnlyChanges(asset)) {
            result.insert(asset.id());
        }
    }
    return result;
}

// Looks for a counterexample, so an empty set or one with only unknown ids gives true.
bool ImageLibrary::allVideos(const IDSet& ids) const
{
    for (const ImageAsset& asset : assets.get()) {
        if (ids.contains(asset.id()) && asset.mediaKind() != MediaKind::video)
            return false;
    }
    return true;
}

QList<QUuid> ImageLibrary::changedByAppSelection() const
{
    QList<QUuid> result;
    const IDSet& selected = selectedIDs.get();
    for (const ImageAsset& asset : assets.get()) {
        if (selected.contains(asset.id()) && hasNote(fileNotes.get(), asset.id(), FileNote::Kind::changed))
            result.append(asset.id());
    }
    return result;
}

// Gives a specific noun only if all the items found share one kind. The first differing kind ends
// the walk, and no items found also gives mixed.
RefusalText::CatalogOnlyNoun ImageLibrary::catalogOnlyNoun(const IDSet& ids) const
{
    using Noun = RefusalText::CatalogOnlyNoun;
    std::optional<MediaKind> kind;
    for (const ImageAsset& asset : assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        if (kind && !(*kind == asset.mediaKind()))
            return Noun::mixed;
        kind = asset.mediaKind();
    }
    if (!kind)
        return Noun::mixed;
    switch (kind->value) {
    case MediaKind::image:
        return Noun::image;
    case MediaKind::video:
        return Noun::video;
    case MediaKind::audio:
        return Noun::audio;
    case MediaKind::document:
        return Noun::document;
    case MediaKind::model3D:
        return Noun::model3D;
    }
    return Noun::mixed;
}

// Missing and offline items qualify; a note of kind inTrash alone does not.
ImageLibrary::Items ImageLibrary::locateTargets() const
{
    Items result;
    const IDSet& selected = selectedIDs.get();
    if (selected.isEmpty())
        return result;
    for (const ImageAsset& asset : assets.get()) {
        if (!selected.contains(asset.id()))
            continue;
        if (missingIDs->contains(asset.id()) || hasNote(fileNotes.get(), asset.id(), FileNote::Kind::offline))
            result.append(asset);
    }
    return result;
}

std::optional<QString> ImageLibrary::fileUnavailableReason(const QUuid& id) const
{
    return FileStateMerge::unavailableReason(
        missingIDs->contains(id), changedIDs->contains(id), noteOf(fileNotes.get(), id));
}

// The reason for being unavailable comes first, so the cloud and changed notes are worded only for
// a file that is otherwise usable.
QString ImageLibrary::fileStateWords(const QUuid& id) const
{
    if (auto reason = fileUnavailableReason(id))
        return *reason;
    const auto note = noteOf(fileNotes.get(), id);
    if (note && note->kind == FileNote::Kind::cloudOnly)
        return FileStateWords::cloudOnly();
    if (note && note->kind == FileNote::Kind::changed)
        return FileStateWords::changedByApp();
    return FileStateWords::available();
}

// FileStatus takes changed before missing, while unavailableReason takes missing before changed.
// Both are plain bools, so the compiler would not notice a swap.
int ImageLibrary::fileStatusRank(const QUuid& id) const
{
    return FileStatus::rank(changedIDs->contains(id), missingIDs->contains(id), noteOf(fileNotes.get(), id));
}

QString ImageLibrary::fileStatusShort(const QUuid& id) const
{
    return FileStatus::shortText(
        changedIDs->contains(id), missingIDs->contains(id), noteOf(fileNotes.get(), id));
}

// Gives words only when they hold for the whole selection. It returns nothing for an empty or too
// large selection, for differing states, and as soon as one item has no special state, even if all
// the others agree.
std::optional<QString> ImageLibrary::selectionStateWords() const
{
    const IDSet& selected = selectedIDs.get();
    if (selected.isEmpty() || selected.size() > kMaxSelectionForStateWords)
        return std::nullopt;
    std::optional<QString> common;
    for (const QUuid& id : selected) {
        std::optional<QString> words;
        // The order is the precedence: missing beats replaced, and both beat a note.
        if (missingIDs->contains(id)) {
            words = FileStateWords::notFound();
        } else if (changedIDs->contains(id)) {
            words = FileStateWords::replaced();
        } else if (const auto note = noteOf(fileNotes.get(), id)) {
            switch (note->kind) {
            case FileNote::Kind::cloudOnly:
                words = FileStateWords::cloudOnly();
                break;
            case FileNote::Kind::inTrash:
                words = FileStateWords::inTrash();
                break;
            case FileNote::Kind::changed:
                words = FileStateWords::changedByApp();
                break;
            case FileNote::Kind::offline:
                // The comparison below is by text, so offline items on drives with different names
                // count as different states when their words differ.
                words = FileStateWords::driveNotConnected(note->driveName);
                break;
            }
        }
        if (!words || (common && *common != *words))
            return std::nullopt;
        common = words;
    }
    return common;
}

std::optional<QString> ImageLibrary::sourceDevice(const ExtendedMetadata* metadata)
{
    if (!metadata)
        return std::nullopt;
    // Either a make or a model is enough to use the device names; the firmware is asked only when
    // both are absent.
    if (metadata->make() || metadata->model())
        return GPSDevices::name(GPSDevices::key(metadata->make(), metadata->model()));
    return GoProFirmware::device(metadata->videoFirmware());
}

// Gathers what a tile shows. Rating, title, caption, people and orientation go through the
// effective... calls, while the capture time, camera and position come from the file's extended
// metadata, which may be absent.
TileDetailValues ImageLibrary::tileDetailValues(const ImageAsset& asset) const
{
    TileDetailValues values;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    values.fileName = MediaFormats::lastPathComponent(asset.path());
    values.rating = effectiveRating(asset);
    if (const auto moment = CaptureMoments::of(ext)) {
        // Local time wins when both are known. It is stored under UTC only to keep its clock
        // digits: 14:30 local must read 14:30 whatever the computer's time zone. captureDateIsUTC
        // marks the times that really are UTC.
        if (moment->local) {
            values.captureDate = QDateTime::fromSecsSinceEpoch(*moment->local, QTimeZone::utc());
        } else if (moment->utc) {
            values.captureDate = QDateTime::fromSecsSinceEpoch(*moment->utc, QTimeZone::utc());
            values.captureDateIsUTC = true;
        }
        values.timeUncertain = moment->timeUncertain();
    }
    if (ext)
        values.captureSubseconds = ext->captureSubseconds();
    values.title = effectiveText(MetaField::title, asset);
    values.description = effectiveCaption(asset);
    values.people = effectiveList(MetaField::people, asset);
    values.camera = sourceDevice(ext);
    values.pixelWidth = asset.effectivePixelWidth();
    values.pixelHeight = asset.effectivePixelHeight();
    // Orientations 5 to 8 include a quarter turn, so width and height trade places: 4000 by 3000
    // with orientation 6 is shown as 3000 by 4000.
    if (const int orientation = effectiveOrientation(asset); orientation >= 5 && orientation <= 8)
        std::swap(values.pixelWidth, values.pixelHeight);
    const MediaKind kind = asset.mediaKind();
    if (ext && (kind == MediaKind::video || kind == MediaKind::audio))
        values.duration = ext->duration();
    values.fileType = asset.fileExtension().toUpper();
    // Zero also stands for an unknown size when the item has no metadata.
    values.fileSizeBytes = asset.metadata() ? asset.metadata()->sizeBytes : 0;
    // Coordinates alone are not enough: both must be present and pass the trust check. Testing ext
    // first keeps the later dereference off a null pointer.
    values.hasLocation
        = ext && ext->latitude() && ext->longitude() && GPSFacts::gpsTrusted(*ext, GPSTrust::shared());
    return values;
}

} // namespace vt
