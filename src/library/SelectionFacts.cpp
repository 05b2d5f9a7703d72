/*
 * Works each answer out afresh from the library's published sets and maps, storing nothing between
 * calls. Answers about a group of ids mostly walk the library's items and test membership, so ids
 * without an item drop out and list results keep library order; answers about one item look its id
 * up directly. File state has three sources: missingIDs, changedIDs for replaced files, and a note
 * per item. FileStateMerge and FileStatus weigh them for single items, while selectionStateWords
 * does so itself.
 */
#include "library/SelectionFacts.h"

#include "capture/CaptureMoments.h"
#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "capture/GoProFirmware.h"
#include "filestate/FileStateMerge.h"
#include "filestate/FileStateWords.h"
#include "filestate/FileStatus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryAnnotations.h"
#include "metadata/MediaFormats.h"

#include <QTimeZone>

namespace vt::SelectionFacts {

namespace {

using IDSet = ImageLibrary::IDSet;
using Items = ImageLibrary::Items;

// Returns a copy, so the result does not depend on the map staying unchanged.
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

IDSet selectedPendingIDs(const ImageLibrary& library)
{
    IDSet result;
    const IDSet& selected = library.selectedIDs.get();
    const auto& pending = library.pendingEmbedFields.get();
    for (const ImageAsset& asset : library.assets.get()) {
        if (!selected.contains(asset.id()))
            continue;
        const auto it = pending.constFind(asset.id());
        // An empty entry counts as nothing pending.
        if (it != pending.constEnd() && !it->isEmpty())
            result.insert(asset.id());
    }
    return result;
}

// Which test applies depends on whether the file can hold annotations. If it can, the item counts
// only when its orientation was edited and its extension is not among the writable ones. If it
// cannot, hasCatalogOnlyChanges decides.
IDSet catalogOnlyChangeIDs(const ImageLibrary& library, const IDSet& ids)
{
    IDSet result;
    if (ids.isEmpty())
        return result;
    for (const ImageAsset& asset : library.assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        if (LibraryAnnotations::canHoldAnnotations(library, asset)) {
            // Such a file holds every annotation except, for some types, the orientation.
            if (library.editedOrientations->contains(asset.id())
                && !LibraryAnnotations::orientationWritableExtensions().contains(asset.fileExtension()))
                result.insert(asset.id());
        } else if (library.hasCatalogOnlyChanges(asset)) {
            result.insert(asset.id());
        }
    }
    return result;
}

bool allVideos(const ImageLibrary& library, const IDSet& ids)
{
    for (const ImageAsset& asset : library.assets.get()) {
        if (ids.contains(asset.id()) && asset.mediaKind() != MediaKind::video)
            return false;
    }
    return true;
}

QList<QUuid> changedByAppSelection(const ImageLibrary& library)
{
    QList<QUuid> result;
    const IDSet& selected = library.selectedIDs.get();
    for (const ImageAsset& asset : library.assets.get()) {
        // Goes by the note, not by changedIDs, which stands for replaced files.
        if (selected.contains(asset.id())
            && hasNote(library.fileNotes.get(), asset.id(), FileNote::Kind::changed))
            result.append(asset.id());
    }
    return result;
}

// Gives a specific noun when the items found share one media kind. Image, image, video returns
// mixed at the third item without looking further; ids that match no item also give mixed.
RefusalText::CatalogOnlyNoun catalogOnlyNoun(const ImageLibrary& library, const IDSet& ids)
{
    using Noun = RefusalText::CatalogOnlyNoun;
    std::optional<MediaKind> kind;
    for (const ImageAsset& asset : library.assets.get()) {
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

Items locateTargets(const ImageLibrary& library)
{
    Items result;
    const IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return result;
    for (const ImageAsset& asset : library.assets.get()) {
        if (!selected.contains(asset.id()))
            continue;
        // Either source is enough: an item on an unconnected drive is known by its note and need
        // not be in missingIDs.
        if (library.missingIDs->contains(asset.id())
            || hasNote(library.fileNotes.get(), asset.id(), FileNote::Kind::offline))
            result.append(asset);
    }
    return result;
}

std::optional<QString> fileUnavailableReason(const ImageLibrary& library, const QUuid& id)
{
    // Missing comes before changed here, the reverse of FileStatus::rank and shortText below. Both
    // are bools, so swapping them would still compile.
    return FileStateMerge::unavailableReason(library.missingIDs->contains(id),
        library.changedIDs->contains(id), noteOf(library.fileNotes.get(), id));
}

// A question of the file state and a status line, both the model's own.
bool explainUnusableQuietly(ImageLibrary& library, const QUuid& id)
{
    // With these two ruled out, a reason can come only from the item's note.
    if (library.missingIDs->contains(id) || library.changedIDs->contains(id))
        return false;
    const std::optional<QString> reason = fileUnavailableReason(library, id);
    if (!reason)
        return false;
    const ImageAsset* found = library.item(id);
    if (!found)
        return false;
    // Section -1 is what follows the last slash: "/a/b/c.jpg" adds " (c.jpg)" to the reason.
    library.flashStatus(
        *reason + QStringLiteral(" (") + found->path().section(QLatin1Char('/'), -1) + QLatin1Char(')'),
        IDSet { id });
    return true;
}

// The note is tested only when nothing makes the file unusable, so a missing item with a changed
// note is still worded as missing.
QString fileStateWords(const ImageLibrary& library, const QUuid& id)
{
    if (auto reason = fileUnavailableReason(library, id))
        return *reason;
    const auto note = noteOf(library.fileNotes.get(), id);
    if (note && note->kind == FileNote::Kind::cloudOnly)
        return FileStateWords::cloudOnly();
    if (note && note->kind == FileNote::Kind::changed)
        return FileStateWords::changedByApp();
    return FileStateWords::available();
}

int fileStatusRank(const ImageLibrary& library, const QUuid& id)
{
    return FileStatus::rank(library.changedIDs->contains(id), library.missingIDs->contains(id),
        noteOf(library.fileNotes.get(), id));
}

QString fileStatusShort(const ImageLibrary& library, const QUuid& id)
{
    return FileStatus::shortText(library.changedIDs->contains(id), library.missingIDs->contains(id),
        noteOf(library.fileNotes.get(), id));
}

// Stops at the first selected id whose words are absent or differ from those before it. Two
// cloud-only items give the cloud-only words; an available third sets no words and makes the
// answer none. The texts are compared, so offline items agree only if driveNotConnected words them
// alike.
std::optional<QString> selectionStateWords(const ImageLibrary& library)
{
    const IDSet& selected = library.selectedIDs.get();
    // The limit itself is still examined: 10000 ids are, 10001 are not.
    if (selected.isEmpty() || selected.size() > kMaxSelectionForStateWords)
        return std::nullopt;
    std::optional<QString> common;
    for (const QUuid& id : selected) {
        std::optional<QString> words;
        // Order matters: an item in missingIDs that also has a note is worded as not found.
        if (library.missingIDs->contains(id)) {
            words = FileStateWords::notFound();
        } else if (library.changedIDs->contains(id)) {
            words = FileStateWords::replaced();
        } else if (const auto note = noteOf(library.fileNotes.get(), id)) {
            // There is no default, so a kind without a case leaves the words empty and the whole
            // answer none.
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

std::optional<QString> sourceDevice(const ExtendedMetadata* metadata)
{
    if (!metadata)
        return std::nullopt;
    // Either make or model is enough to go by the GPS device name; the firmware is asked only when
    // both are absent.
    if (metadata->make() || metadata->model())
        return GPSDevices::name(GPSDevices::key(metadata->make(), metadata->model()));
    return GoProFirmware::device(metadata->videoFirmware());
}

TileDetailValues tileDetailValues(const ImageLibrary& library, const ImageAsset& asset)
{
    TileDetailValues values;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    values.fileName = MediaFormats::lastPathComponent(asset.path());
    values.rating = library.effectiveRating(asset);
    if (const auto moment = CaptureMoments::of(ext)) {
        // A local moment wins over a UTC one. Its seconds are read back in the UTC zone, so the
        // computer's own time zone does not shift the clock time: 43200 gives 12:00 everywhere.
        if (moment->local) {
            values.captureDate = QDateTime::fromSecsSinceEpoch(*moment->local, QTimeZone::utc());
        } else if (moment->utc) {
            // A true UTC instant in the same zone; the flag tells the two apart.
            values.captureDate = QDateTime::fromSecsSinceEpoch(*moment->utc, QTimeZone::utc());
            values.captureDateIsUTC = true;
        }
        values.timeUncertain = moment->timeUncertain();
    }
    if (ext)
        values.captureSubseconds = ext->captureSubseconds();
    values.title = library.effectiveText(MetaField::title, asset);
    values.description = library.effectiveCaption(asset);
    values.people = library.effectiveList(MetaField::people, asset);
    values.camera = sourceDevice(ext);
    values.pixelWidth = asset.effectivePixelWidth();
    values.pixelHeight = asset.effectivePixelHeight();
    // Orientations 5 to 8 include a quarter turn, so the sides trade places: 4000 x 3000 with
    // orientation 6 becomes 3000 x 4000.
    if (const int orientation = library.effectiveOrientation(asset); orientation >= 5 && orientation <= 8)
        std::swap(values.pixelWidth, values.pixelHeight);
    const MediaKind kind = asset.mediaKind();
    if (ext && (kind == MediaKind::video || kind == MediaKind::audio))
        values.duration = ext->duration();
    values.fileType = asset.fileExtension().toUpper();
    // 0 also stands for an unknown size, when the asset has no metadata.
    values.fileSizeBytes = asset.metadata() ? asset.metadata()->sizeBytes : 0;
    // The null test must come first because gpsTrusted is given the dereferenced record.
    // Coordinates that fail its check count as no location.
    values.hasLocation
        = ext && ext->latitude() && ext->longitude() && GPSFacts::gpsTrusted(*ext, GPSTrust::shared());
    return values;
}

} // namespace vt::SelectionFacts
