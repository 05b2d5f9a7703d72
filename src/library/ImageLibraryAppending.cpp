/*
 * Takes batches of found files into the catalog and tells the user how the add went. One
 * AddRunState lives through a whole run: it is built from the current items, then each appendNew
 * call updates it, so later batches know the paths and identities of earlier ones. A found file
 * ends up as a duplicate, as a catalogued item moved to a new path, or as a new item placed by
 * position, by sort order or at the end. Staged edits are applied after the items they belong to
 * are in assets.
 */
#include "library/ImageLibrary.h"

#include "adding/AddWords.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/PathText.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace vt {

namespace {

// Adds a sentence to a notice: ". " between, a full stop never doubled.
void addSentence(QString& notice, const QString& sentence)
{
    // For example, "No items added" and "Tags read from 1 sidecar file." become "No items added.
    // Tags read from 1 sidecar file."
    if (notice.isEmpty()) {
        notice = sentence;
        return;
    }
    if (!notice.endsWith(QLatin1Char('.')))
        notice += QLatin1Char('.');
    notice += QLatin1Char(' ') + sentence;
}

// The file is gone from its old path, and nothing else failed on the way.
bool goneFrom(const QString& path)
{
    struct stat info { };
    // Only ENOENT counts as gone; a refused or failed lookup does not prove a move. lstat does not
    // follow links, so a link whose target is missing still counts as present.
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

// The item of a catalogued file found at a new path.
ImageAsset relocated(const ImageAsset& old, const ImageAsset& found)
{
    // The old id is kept, so everything stored by id (edits, pending fields, hidden state) still
    // belongs to the item after the move.
    const QString path = found.path();
    QString extension = MediaFormats::pathExtension(path).toLower();
    std::optional<QString> contentType;
    // A file without an extension takes its content type in place of one. The type is remembered
    // under the new path, since what was known of the old path does not cover it.
    if (extension.isEmpty()) {
        const std::optional<QString> code = found.contentType() ? found.contentType() : ContentType::known(path);
        if (code && !code->isEmpty()) {
            ContentType::remember(path, *code);
            contentType = code;
            extension = *code;
        }
    }
    ImageAsset item(old.id(), path, extension, contentType, FileStateCheck::volumesRoot(path), found.mediaKind());
    item.setIdentity(found.identity());
    std::optional<AssetMetadata> metadata = found.metadata() ? found.metadata() : old.metadata();
    // The user's GPS trust choice lives in the catalog, not in the moved file.
    if (found.metadata())
        ImageAsset::carryGPS(old.metadata(), metadata, true);
    item.setMetadata(std::move(metadata));
    // The label in the catalog wins over the one read from the file.
    item.setLabel(old.label() ? old.label() : found.label());
    return item;
}

} // namespace

QString ImageLibrary::identityKey(const FileIdentity& identity)
{
    // File numbers repeat across volumes, so the volume is part of the key: volume "A" and file 42
    // give "A:42".
    return identity.volumeID + QLatin1Char(':') + QString::number(identity.fileID);
}

// Builds the lookup state for one run: canonical paths decide what is a duplicate, identity keys
// lead to the id of an item that may have moved.
ImageLibrary::AddRunState ImageLibrary::addRunState(std::optional<qsizetype> insertAt) const
{
    AddRunState run;
    run.insertAt = insertAt;
    run.seen.reserve(assets->size());
    for (const ImageAsset& asset : assets.get()) {
        run.seen.insert(PathText::canonical(asset.path()));
        if (asset.identity())
            run.identityIndex.insert(identityKey(*asset.identity()), asset.id());
    }
    return run;
}

// Sorts each found file into one of three outcomes. A path seen before is a duplicate; an identity
// known under a path that is now gone is a relocation; anything else is new. Relocations are
// written to assets at once and in place, so positions do not shift, while new items are collected
// and put in together after the loop.
ImageLibrary::AppendCounts ImageLibrary::appendNew(const Items& batch, AddRunState& run)
{
    struct Carried {
        QString key;
        QUuid id;
        // True only for items new to the catalog. An item that was already there keeps its own
        // unsaved edits over the carried ones.
        bool clobberExisting = false;
    };
    AppendCounts counts;
    Items added;
    QList<Carried> carried;
    // Remembers the answer per volume for this call, so the mount table is not asked again for
    // each file.
    QHash<QString, bool> stableVolumes;
    // Decides whether a matching identity really means a move. The file system must be one whose
    // identities are stable, the old drive must not be known as unreachable, and the old path must
    // be gone. If the old file still exists, the found one is treated as a new item.
    auto moveTrusted = [&](const ImageAsset& found, const QString& oldPath) {
        const QString volume = found.identity()->volumeID;
        auto stable = stableVolumes.constFind(volume);
        if (stable == stableVolumes.constEnd()) {
            const QString root = FileStateCheck::volumesRoot(found.path()).value_or(QStringLiteral("/"));
            const QString type = FileStateCheck::mountTableFSType(root).value_or(QString());
            stable = stableVolumes.insert(volume, FileStateCheck::stableFileSystems().contains(type));
        }
        if (!*stable)
            return false;
        if (DriveStatus::shared().isKnownUnreachable(oldPath))
            return false;
        return goneFrom(oldPath);
    };

    for (const ImageAsset& found : batch) {
        const QString key = PathText::canonical(found.path());
        if (run.seen.contains(key)) {
            ++counts.duplicates;
            if (pendingCarriedEdits.contains(key)) {
                // No match here means the path was added earlier in this same batch; its edits
                // were queued then, and the item is not in assets yet.
                for (const ImageAsset& asset : assets.get())
                    if (PathText::canonical(asset.path()) == key) {
                        carried.append({ key, asset.id(), false });
                        break;
                    }
            }
            continue;
        }
        if (found.identity()) {
            const auto known = run.identityIndex.constFind(identityKey(*found.identity()));
            // The index may still name an item that has since left the catalog; without a position
            // there is nothing to relocate.
            const std::optional<qsizetype> at
                = known == run.identityIndex.constEnd() ? std::nullopt : positionOf(*known);
            if (at && moveTrusted(found, assets->at(*at).path())) {
                Items items = assets.get();
                const ImageAsset old = items[*at];
                // Frees the old path, so a different file that turns up there later in the run is
                // not counted as a duplicate. The identity index needs no change, as the id stays
                // the same.
                run.seen.remove(PathText::canonical(old.path()));
                items[*at] = relocated(old, found);
                assets.set(std::move(items));
                // The file has just been found, so its item is no longer missing.
                if (missingIDs->contains(old.id())) {
                    IDSet missing = missingIDs.get();
                    missing.remove(old.id());
                    missingIDs.set(std::move(missing));
                }
                run.seen.insert(key);
                ++counts.relocated;
                if (pendingCarriedEdits.contains(key))
                    carried.append({ key, old.id(), false });
                continue;
            }
        }
        run.seen.insert(key);
        if (found.identity())
            run.identityIndex.insert(identityKey(*found.identity()), found.id());
        if (pendingCarriedEdits.contains(key))
            carried.append({ key, found.id(), true });
        added.append(found);
    }

    if (!added.isEmpty()) {
        // A given position goes before the sort order, and without either the new items go to the
        // end in the order found.
        if (!run.insertAt && !sortField.get()) {
            assets.set(assets.get() + added);
        } else if (!run.insertAt) {
            assets.set(inserting(added, assets.get(), *sortField.get(), sortAscending.get(), editSnapshot()));
        } else {
            Items items = assets.get();
            // The list may have become shorter since the position was chosen: position 9 in a list
            // of 4 becomes 4.
            const qsizetype at = std::clamp<qsizetype>(*run.insertAt, 0, items.size());
            for (qsizetype i = 0; i < added.size(); ++i)
                items.insert(at + i, added[i]);
            // Moves the position past this batch so that the next one follows it: three items put
            // in at 2 take 2, 3 and 4, and the next batch starts at 5.
            run.insertAt = at + added.size();
            assets.set(std::move(items));
        }
    }
    // Edits are applied only once their items are in.
    for (const Carried& entry : carried) {
        const auto staged = pendingCarriedEdits.constFind(entry.key);
        if (staged == pendingCarriedEdits.constEnd())
            continue;
        const CarriedEdits edits = *staged;
        // Staged edits are used once. A second entry for the same path finds nothing and is
        // skipped.
        pendingCarriedEdits.erase(staged);
        applyCarriedEdits(edits, entry.id, entry.clobberExisting);
    }
    counts.added = int(added.size());
    return counts;
}

// Merges new items into a list that must already be in the given order, without sorting that list
// again. With current 1, 3, 5 and added 4, 3, the new items are sorted to 3, 4 and the result is
// 1, 3, 3, 4, 5, the new 3 standing after the old one.
ImageLibrary::Items ImageLibrary::inserting(
    const Items& added, const Items& current, SortField field, bool ascending, const EditSnapshot& edits)
{
    if (added.isEmpty())
        return current;
    if (current.isEmpty())
        return sorted(added, field, ascending, edits);
    // Built from both lists, because the merge compares items of one with items of the other.
    const OrderTest before = inOrder(current + added, field, ascending, edits);
    Items fresh = added;
    std::stable_sort(fresh.begin(), fresh.end(), before);
    Items merged;
    merged.reserve(current.size() + fresh.size());
    auto from = current.cbegin();
    for (const ImageAsset& item : fresh) {
        // The first current item ordered strictly after the new one.
        const auto to = std::upper_bound(from, current.cend(), item, before);
        merged.append(from, to);
        merged.append(item);
        // The new items are sorted, so the next one cannot belong before this place and the search
        // goes on from here.
        from = to;
    }
    merged.append(from, current.cend());
    return merged;
}

// Makes newly added items visible when their label class is hidden, without bringing back older
// items of that class. If classes 1 and 2 are hidden and a new item has class 2, the older items
// of class 2 are hidden one by one, class 2 is shown, and class 1 stays hidden.
void ImageLibrary::revealNewlyAddedUnderFilter(const IDSet& ids)
{
    if (ids.isEmpty() || hiddenLabelClasses->isEmpty())
        return;
    QSet<int> collected;
    for (const ImageAsset& asset : assets.get())
        if (ids.contains(asset.id()))
            collected.insert(labelClass(asset));
    const QSet<int> toShow = collected & hiddenLabelClasses.get();
    if (toShow.isEmpty())
        return;
    IDSet keepHidden;
    for (const ImageAsset& asset : assets.get())
        if (!ids.contains(asset.id()) && toShow.contains(labelClass(asset)))
            keepHidden.insert(asset.id());
    // Done before the classes are shown, so that the older items are not visible in between.
    if (!keepHidden.isEmpty())
        individuallyHiddenIDs.set(individuallyHiddenIDs.get() | keepHidden);
    hiddenLabelClasses.set(hiddenLabelClasses.get() - toShow);
}

void ImageLibrary::reportAddResult(const AddOutcome& outcome)
{
    QString head;
    if (outcome.added == 0 && outcome.duplicates == 0 && outcome.relocated == 0)
        head = QStringLiteral("No items added");
    else if (outcome.added == 0 && outcome.duplicates == 0 && outcome.relocated == 1)
        head = QStringLiteral("This file was already in the catalog; its location was updated.");
    else if (outcome.added == 0 && outcome.duplicates == 0)
        head = QLocale().toString(outcome.relocated)
            + QStringLiteral(" files were already in the catalog; their locations were updated.");
    else
        head = AddWords::result(outcome.added, outcome.duplicates, outcome.relocated, outcome.finishing);
    flashStatus(head, std::nullopt);

    // Starts from what the status shows now, so the sentences below extend the headline. The
    // longer text is flashed only if something was added to it.
    QString notice = transientStatus->value_or(QString());
    bool grew = false;
    if (!outcome.leftOut.isEmpty()) {
        addSentence(notice, MediaFormats::leftOutWords(outcome.leftOut));
        grew = true;
    }
    if (outcome.unreadableSidecars + outcome.damagedSidecars > 0) {
        addSentence(notice, MediaFormats::sidecarProblemWords(outcome.unreadableSidecars, outcome.damagedSidecars));
        grew = true;
    }
    if (outcome.sidecarsNowRead == 1)
        addSentence(notice, QStringLiteral("Tags read from 1 sidecar file."));
    else if (outcome.sidecarsNowRead > 1)
        addSentence(notice,
            QStringLiteral("Tags read from ") + QLocale().toString(outcome.sidecarsNowRead)
                + QStringLiteral(" sidecar files."));
    if (outcome.sidecarsNowRead > 0 || grew)
        flashStatus(notice, std::nullopt);

    if (!outcome.refusedFolders.isEmpty() || !outcome.cutOffFolders.isEmpty()) {
        // There is no access switch to turn on here: every refusal is the folder's own.
        const AccessRefusal::Sorted sorted = AccessRefusal::sort(outcome.refusedFolders, true);
        if (const std::optional<AccessRefusal::Alert> alert = AccessRefusal::addAlert(
                sorted.needsFullDiskAccess, outcome.cutOffFolders, sorted.protectedPlaces, sorted.noPermission))
            accessAlert.set(alert);
    }
    noteLeftOut(outcome.leftOut);
    noteSkipped(outcome.skipped);
}

} // namespace vt
