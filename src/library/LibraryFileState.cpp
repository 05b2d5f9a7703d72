// The file status the check run publishes in a library.
#include "library/LibraryFileState.h"

#include "filestate/FileStateMerge.h"
#include "filestate/UnreachableFiles.h"
#include "library/DriveItems.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "platform/NotificationCenter.h"

namespace vt::LibraryFileState {

// Waits out a running check: while its result is being applied the status sets may be only partly
// updated, so nothing is derived from them.
void publishUnreachable(ImageLibrary& library)
{
    if (library.applyingCheck)
        return;
    QList<QPair<QUuid, QString>> pairs;
    // When nothing is missing, changed or noted, the walk over all items is spared and the pairs
    // stay empty. The call below still happens, so that a status that has just cleared is
    // published too.
    if (!library.missingIDs->isEmpty() || !library.changedIDs->isEmpty() || !library.fileNotes->isEmpty()) {
        pairs.reserve(library.assets->size());
        for (const ImageAsset& asset : library.assets.get())
            pairs.append({ asset.id(), asset.path() });
    }
    setUnreachable(library,
        FileStateMerge::unreachableMap(pairs, library.missingIDs, library.changedIDs, library.fileNotes));
}

void setUnreachable(ImageLibrary& library, const QHash<QString, QString>& reasons)
{
    UnreachableFiles::shared().set(reasons, library.documentID);
    // A message about items that are all usable now has nothing left to say.
    if (!library.transientIDs)
        return;
    // One item that is still unavailable is enough to keep the message. An empty set of ids falls
    // through and clears it.
    for (const QUuid& id : std::as_const(*library.transientIDs))
        if (library.fileUnavailableReason(id))
            return;
    library.clearActionMessage();
}

QSet<QUuid> itemIDs(const ImageLibrary& library, const QString& volumeRoot, const QString& volumeName)
{
    return DriveItems::find(
        library.assets.get(), library.fileNotes.get(), { volumeRoot, volumeName, QString() });
}

// The moves may name items of other catalogs; those this library does not hold are dropped first,
// and when none remain nothing is recorded or applied.
void followQuietly(ImageLibrary& library, const QHash<QUuid, QString>& moved)
{
    QHash<QUuid, QString> ours;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        if (library.item(it.key()))
            ours.insert(it.key(), *it);
    if (ours.isEmpty())
        return;
    // Recorded before the new paths are applied, so that whatever runs on the path change already
    // finds the ids in followedSinceSave.
    for (auto it = ours.cbegin(); it != ours.cend(); ++it)
        library.followedSinceSave.insert(it.key());
    // Quietly: no notice and no undo; other open catalogs follow as well.
    LibraryRelocation::applyRelocations(library, ours, QStringLiteral("followQuietly"), false);
}

void releaseFiles(ImageLibrary& library, const QString& driveRoot)
{
    // The slash keeps a drive apart from one whose name merely begins alike: "/drives/A/" matches
    // "/drives/A/clip.mov" but not "/drives/AB/clip.mov".
    const QString prefix = driveRoot + QLatin1Char('/');
    if (const std::optional<QUuid> playing = library.gridPlayingID.get()) {
        const ImageAsset* asset = library.item(*playing);
        if (asset && asset->path().startsWith(prefix))
            library.gridPlayingID.set(std::nullopt);
    }
    // Posted after the grid has dropped its video, so receivers do not find gridPlayingID still
    // pointing at the drive.
    NotificationCenter::shared().post(QString::fromLatin1(ImageLibrary::driveStoppedAnswering),
        { { QStringLiteral("root"), driveRoot } }, &library);
}

// The first match wins, in the order missing, changed, note. An item that is in missingIDs and
// also has an offline note is therefore refused as not found, without the drive's name. An id the
// library does not hold gets no refusal.
std::optional<Refusal> refusal(const ImageLibrary& library, const QUuid& id)
{
    if (!library.item(id))
        return std::nullopt;
    if (library.missingIDs->contains(id))
        return Refusal { Refusal::Kind::notFound, {} };
    if (library.changedIDs->contains(id))
        return Refusal { Refusal::Kind::replaced, {} };
    const auto note = library.fileNotes->constFind(id);
    if (note == library.fileNotes->constEnd())
        return std::nullopt;
    if (note->kind == FileNote::Kind::inTrash)
        return Refusal { Refusal::Kind::inTrash, {} };
    if (note->kind == FileNote::Kind::offline)
        return Refusal::driveNotConnected(note->driveName);
    // A note of any other kind does not stop writing.
    return std::nullopt;
}

} // namespace vt::LibraryFileState
