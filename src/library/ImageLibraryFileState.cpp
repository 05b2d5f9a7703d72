// The file status the check run publishes in the library: the unreachable
// paths derived from it, the items of a drive, following moved files and
// letting go of a drive that stopped answering.
#include "library/ImageLibrary.h"

#include "filestate/FileStateMerge.h"
#include "filestate/UnreachableFiles.h"
#include "library/DragOuts.h"
#include "library/FileChecking.h"
#include "library/LibraryServices.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/NotificationCenter.h"

namespace vt {

namespace {

// A real change of one of the three file-state values.
template <class T> void onRealChange(Published<T>& value, std::function<void()> reaction)
{
    value.onDidSet([&value, reaction = std::move(reaction)](const T& old) {
        if (old != value.get())
            reaction();
    });
}

} // namespace

void ImageLibrary::installFileStateReactions()
{
    // The revision rises on every real change, even while applyingCheck keeps publishUnreachable
    // from doing anything.
    const auto changed = [this] {
        ++m_fileStateRevision;
        publishUnreachable();
    };
    onRealChange(missingIDs, changed);
    onRealChange(changedIDs, changed);
    onRealChange(fileNotes, changed);
}

void ImageLibrary::checkMissingFiles(const std::optional<IDSet>& only, NetworkCheckRule::Mode network)
{
    if (m_fileChecks)
        m_fileChecks->checkMissingFiles(only, network);
}

void ImageLibrary::publishUnreachable()
{
    // Whoever sets applyingCheck must bring the map up to date afterwards; changes made meanwhile
    // are not published from here.
    if (applyingCheck)
        return;
    // Left empty when all three values are empty, which spares the walk over the assets. The map
    // is still set, so reasons from before are cleared.
    QList<QPair<QUuid, QString>> pairs;
    if (!missingIDs->isEmpty() || !changedIDs->isEmpty() || !fileNotes->isEmpty()) {
        pairs.reserve(assets->size());
        for (const ImageAsset& asset : assets.get())
            pairs.append({ asset.id(), asset.path() });
    }
    setUnreachable(FileStateMerge::unreachableMap(pairs, missingIDs, changedIDs, fileNotes));
}

void ImageLibrary::setUnreachable(const QHash<QString, QString>& reasons)
{
    UnreachableFiles::shared().set(reasons, documentID);
    // A message about items that are all usable now has nothing left to say.
    if (!transientIDs)
        return;
    // One item that still has a reason is enough to keep the message.
    for (const QUuid& id : std::as_const(*transientIDs))
        if (fileUnavailableReason(id))
            return;
    clearActionMessage();
}

// Finds a drive's items by path and, failing that, by an offline note carrying the drive's name.
// With an empty volumeRoot only the notes count.
ImageLibrary::IDSet ImageLibrary::itemIDs(const QString& volumeRoot, const QString& volumeName) const
{
    IDSet ids;
    // The closing slash keeps /Volumes/Photos from matching /Volumes/Photos2/a.jpg.
    const QString prefix = volumeRoot.endsWith(QLatin1Char('/')) ? volumeRoot : volumeRoot + QLatin1Char('/');
    for (const ImageAsset& asset : assets.get()) {
        if (!volumeRoot.isEmpty() && asset.path().startsWith(prefix)) {
            ids.insert(asset.id());
            continue;
        }
        const auto note = fileNotes->constFind(asset.id());
        if (note != fileNotes->constEnd() && note->kind == FileNote::Kind::offline
            && note->driveName == volumeName)
            ids.insert(asset.id());
    }
    return ids;
}

// Takes moves that may concern several catalogs and keeps those whose items are in this one; with
// none left, nothing is marked or relocated.
void ImageLibrary::followQuietly(const IDMap<QString>& moved)
{
    IDMap<QString> ours;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        if (item(it.key()))
            ours.insert(it.key(), *it);
    if (ours.isEmpty())
        return;
    for (auto it = ours.cbegin(); it != ours.cend(); ++it)
        followedSinceSave.insert(it.key());
    // Quietly: no notice and no undo; other open catalogs follow as well.
    applyRelocations(ours, QStringLiteral("followQuietly"), false);
}

// Ends grid playback of a file on the drive, then posts the notification so that others can let go
// too. driveRoot must come without a closing slash, because one is added for the comparison and a
// double slash would match no ordinary path.
void ImageLibrary::releaseFiles(const QString& driveRoot)
{
    const QString prefix = driveRoot + QLatin1Char('/');
    if (const std::optional<QUuid> playing = gridPlayingID.get()) {
        const ImageAsset* asset = item(*playing);
        if (asset && asset->path().startsWith(prefix))
            gridPlayingID.set(std::nullopt);
    }
    NotificationCenter::shared().post(
        QString::fromLatin1(driveStoppedAnswering), { { QStringLiteral("root"), driveRoot } }, this);
}

} // namespace vt

namespace vt {

// Returns 0 when there is no drag-out keeper. endDragOut ignores sessions that are not positive,
// so callers can hand that 0 back unchecked.
int ImageLibrary::beginDragOut(const QList<QUuid>& ids)
{
    return m_dragOuts ? m_dragOuts->beginDragOut(ids) : 0;
}

void ImageLibrary::endDragOut(int session, int operation)
{
    if (m_dragOuts && session > 0)
        m_dragOuts->endDragOut(session, operation);
}

ImageLibrary::IDSet ImageLibrary::dragOutShield() const
{
    return m_dragOuts ? m_dragOuts->shielded() : IDSet();
}

} // namespace vt
