/*
 * Chooses the items the pane shows and words the title, banners and notes about them. items picks
 * the list from the slideshow or the selection, and most other functions take that list together
 * with the library, whose sets of missing, changed and stopped ids and whose file notes they look
 * up by item id. Nothing is kept between calls, so each answer reflects the library as it is at
 * that moment. For one item, banner names a single state by precedence; for several, stateGroups
 * sorts the ids into one group per state and per drive.
 */
#include "infopane/InfoPaneNotes.h"

#include "adding/AddWords.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaFormatsWords.h"

#include "platform/InParts.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <atomic>

namespace vt {

std::optional<QString> InfoPaneTitle::text(const QList<ImageAsset>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    if (items.size() == 1)
        return QFileInfo(items.first().path()).fileName();
    // Zero and one have returned already, so the plural needs no test.
    return QLocale().toString(items.size()) + QStringLiteral(" items");
}

namespace InfoPaneShown {
namespace {

constexpr qsizetype kSummedPerThread = 65536;

// Gives a copy of the item's note, or none when the library holds no note for the id; looking up
// with constFind adds no entry for it.
std::optional<FileNote> noteOf(const ImageLibrary& library, const QUuid& id)
{
    const auto& notes = library.fileNotes.get();
    const auto found = notes.constFind(id);
    if (found == notes.constEnd())
        return std::nullopt;
    return *found;
}

// Opens the group sentences in stateGroups; the caller appends a verb that agrees with the same n,
// usually through pick.
QString selectedCount(qsizetype n)
{
    return QLocale().toString(qint64(n))
        + (n == 1 ? QStringLiteral(" selected item") : QStringLiteral(" selected items"));
}

// Picks the form that agrees with n: 1 takes the first, every other count the second. The texts
// are read as UTF-8.
QString pick(qsizetype n, const char* one, const char* many)
{
    return QString::fromUtf8(n == 1 ? one : many);
}

// Closes the notes in formatNote about files that cannot be played or shown. It has no leading
// space, so the text before it must end with one.
const QString kTags = QStringLiteral("Tags can still be changed; they are saved in the catalog only.");

} // namespace

QList<ImageAsset> items(const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID)
{
    // An id that is no longer in the catalog matches nothing here, and the function goes on to the
    // selection as if no slideshow were running.
    if (slideshowCurrentID) {
        for (const ImageAsset& item : library.assets.get()) {
            if (item.id() == *slideshowCurrentID)
                return { item };
        }
    }
    QList<ImageAsset> shown;
    const auto& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return shown;
    // Select All over a list that hides nothing: every item, shared.
    const ImageLibrary::Items& displayed = library.cachedDisplayedAssets();
    // Both tests are needed: a filtered list can be selected completely and still lack items of
    // the catalog. Only when the displayed list shares its data with the asset list is returning
    // the whole catalog right, and then no item is copied.
    if (library.selection.selectsAllOf(displayed) && displayed.isSharedWith(library.assets.get()))
        return library.assets.get();
    // In catalog order; a few selected items are looked up, not walked to.
    const ImageLibrary::Items& all = library.assets.get();
    // These are indexes into the asset list, so that list must not change until the loop below has
    // read them.
    const QList<qsizetype> positions = library.positionsOf(selected);
    shown.reserve(positions.size());
    for (const qsizetype at : positions)
        shown.append(all.at(at));
    return shown;
}

// Turns a set of items into a short text that can be compared. Two ids hashing to 5 and 7 give
// "2-12" in either order; an empty list gives "0-0".
QString selectionKey(const QList<ImageAsset>& items)
{
    // Summed, so that the order of the items does not count; a long list on
    // several threads.
    std::atomic<size_t> hash = 0;
    inParts(items.size(), kSummedPerThread, [&](qsizetype from, qsizetype to) {
        // Each part adds up privately and touches the shared atomic once, at its end, so the
        // threads do not contend for every item. Unsigned overflow merely wraps, which keeps the
        // sum independent of how the list was split.
        size_t part = 0;
        for (qsizetype i = from; i < to; ++i)
            part += qHash(items.at(i).id());
        hash += part;
    });
    // A large sum turns negative in the signed conversion, so a key can look like "2--5". Compare
    // keys as a whole instead of splitting them at the dash.
    return QString::number(items.size()) + QLatin1Char('-') + QString::number(qint64(hash));
}

QSet<QUuid> ids(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    // Every shown item is a selected one: as many means the same set.
    const QSet<QUuid>& selected = library.selectedIDs.get();
    // The count alone proves nothing for one item: a slideshow may show B while only A is
    // selected, and both sizes are 1. Longer lists come from the selection, so for them equal
    // counts are enough. This relies on the list having been made by items for the current
    // selection.
    if (items.size() == selected.size() && (items.size() != 1 || selected.contains(items.first().id())))
        return selected;
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const ImageAsset& item : items)
        ids.insert(item.id());
    return ids;
}

// Compares every label with the first one and stops at the first difference.
std::optional<LabelColor> sharedLabel(const QList<ImageAsset>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    const std::optional<LabelColor> first = items.first().label();
    for (const ImageAsset& item : items) {
        // Having no label counts as a value here: a red item beside an unlabelled one differs, and
        // the result is none.
        if (item.label() != first)
            return std::nullopt;
    }
    return first;
}

// Collects paths from the library's recorded states; the files themselves are not looked at here.
QStringList openablePaths(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    // Without a file state that leaves items out, every item is looked up in none.
    const bool anyState
        = !library.missingIDs->isEmpty() || !library.changedIDs->isEmpty() || !library.fileNotes->isEmpty();
    QStringList paths;
    paths.reserve(items.size());
    for (const ImageAsset& item : items) {
        if (!anyState) {
            paths.append(item.path());
            continue;
        }
        if (library.missingIDs->contains(item.id()) || library.changedIDs->contains(item.id()))
            continue;
        const auto note = noteOf(library, item.id());
        // Only these two note kinds leave an item out. One noted as changed by another app or as
        // cloud only keeps its path in the list.
        if (note && (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline))
            continue;
        paths.append(item.path());
    }
    return paths;
}

bool allReplaced(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    // Without this test the loop would find no exception in an empty list and report that all of
    // it was replaced.
    if (items.isEmpty())
        return false;
    for (const ImageAsset& item : items) {
        if (!library.changedIDs->contains(item.id()))
            return false;
    }
    return true;
}

// Being in stoppedIDs is not enough: the record must also still mark its details as pending. An
// item without metadata, or with detailsPending unset, counts as not waiting.
bool detailsNotRead(const ImageLibrary& library, const ImageAsset& item)
{
    return library.stoppedIDs.contains(item.id()) && item.metadata()
        && item.metadata()->detailsPending.value_or(false);
}

bool exifNotRead(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    if (items.isEmpty() || library.stoppedIDs.isEmpty())
        return false;
    // A single item that is not waiting for its details is enough for false, so a mixed selection
    // keeps its bands.
    for (const ImageAsset& item : items) {
        if (!detailsNotRead(library, item))
            return false;
    }
    return true;
}

// The order of the tests is the precedence, since an item can be in several states at once. One
// that is in both changedIDs and missingIDs is reported as replaced, and a note of kind changed
// also comes before missing. Moving a test changes which banner wins.
std::optional<Banner> banner(const ImageLibrary& library, const ImageAsset& item)
{
    const QUuid& id = item.id();
    const auto note = noteOf(library, id);
    using Kind = Banner::Kind;
    if (library.changedIDs->contains(id)) {
        // The values after the title are, in order, red, secondary, body and legend. They are
        // matched by position, so a new field in Banner shifts them unless it is added at the end.
        return Banner { Kind::replaced, QStringLiteral("arrow.left.arrow.right.square.fill"),
            QStringLiteral("A different file is now at this location"), true, false,
            QStringLiteral("This item cannot be changed until you update it to the new file or remove it "
                           "from the catalog."),
            true };
    }
    if (note && note->kind == FileNote::Kind::changed) {
        return Banner { Kind::changedByApp, QStringLiteral("pencil.circle"),
            QStringLiteral("Changed by another app"), false, false,
            QStringLiteral(
                "This file was changed by another app. Its details in the catalog may be out of date."),
            true };
    }
    // Tested ahead of the offline, trash and cloud notes, so an id in missingIDs that also has an
    // offline note reads "File not found".
    if (library.missingIDs->contains(id)) {
        return Banner { Kind::missing, QStringLiteral("exclamationmark.triangle.fill"),
            QStringLiteral("File not found"), true, false,
            QStringLiteral("It was moved or deleted outside Vantorelle. If it is somewhere else now, "
                           "Vantorelle can find it."),
            true };
    }
    if (note && note->kind == FileNote::Kind::offline) {
        return Banner { Kind::offline, QStringLiteral("externaldrive.badge.xmark"),
            QStringLiteral("Drive not connected: ") + note->driveName, false, true,
            QStringLiteral("Connect the drive. If its files are now somewhere else, choose Find \u25B8 "
                           "Locate Missing\u2026"),
            true };
    }
    if (note && note->kind == FileNote::Kind::inTrash) {
        // The title comes from the library's own words for the file state, as it does for
        // cloud-only files below.
        return Banner { Kind::inTrash, QStringLiteral("trash.fill"), library.fileStateWords(id), false, true,
            std::nullopt, true };
    }
    if (note && note->kind == FileNote::Kind::cloudOnly) {
        return Banner { Kind::cloudOnly, QStringLiteral("cloud.fill"), library.fileStateWords(id), false,
            true, std::nullopt, true };
    }
    // Reached only when none of the file states above applies, and the one banner whose legend is
    // false.
    if (detailsNotRead(library, item)) {
        return Banner { Kind::detailsNotRead, QStringLiteral("exclamationmark.circle"),
            QStringLiteral("Details not read yet. Choose Rebuild."), false, true, std::nullopt, false };
    }
    return std::nullopt;
}

// Unlike banner, this puts an item into every group that fits, so the counts can add up to more
// than the items shown: one that is replaced and also missing is counted in both. The ids keep the
// order of the list.
QList<StateGroup> stateGroups(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    QList<QUuid> replaced, changed, missing, trash, cloud, notRead;
    // One list per drive name, since each drive gets its own group.
    QMap<QString, QList<QUuid>> offline;
    for (const ImageAsset& item : items) {
        const QUuid& id = item.id();
        const auto note = noteOf(library, id);
        if (library.changedIDs->contains(id))
            replaced.append(id);
        if (note && note->kind == FileNote::Kind::changed)
            changed.append(id);
        if (library.missingIDs->contains(id))
            missing.append(id);
        if (note && note->kind == FileNote::Kind::inTrash)
            trash.append(id);
        if (note && note->kind == FileNote::Kind::offline)
            offline[note->driveName].append(id);
        if (note && note->kind == FileNote::Kind::cloudOnly)
            cloud.append(id);
        if (detailsNotRead(library, item))
            notRead.append(id);
    }
    QList<StateGroup> groups;
    using Action = StateGroup::Action;
    // An empty list gives n = 0 and no group. The groups are appended in a fixed order, and in
    // each of them a button goes with an action other than none, while a group without a button
    // has Action::none.
    if (const qsizetype n = replaced.size()) {
        // With n = 1 this reads "1 selected item has a different file at its location", with 3 "3
        // selected items have a different file at their location".
        groups.append({ selectedCount(n) + pick(n, " has", " have") + QStringLiteral(" a different file at ")
                + pick(n, "its", "their") + QStringLiteral(" location"),
            QStringLiteral("arrow.left.arrow.right.square.fill"), true,
            pick(n, "It cannot be changed until you update it to the new file.",
                "They cannot be changed. Select one to update it to the new file."),
            QStringLiteral("Remove from Catalog"), Action::removeFromCatalog, replaced });
    }
    if (const qsizetype n = changed.size()) {
        groups.append(
            { selectedCount(n) + pick(n, " was", " were") + QStringLiteral(" changed by another app"),
                QStringLiteral("pencil.circle"), false, std::nullopt,
                QStringLiteral("Read Changes from Files"), Action::readChanges, changed });
    }
    if (const qsizetype n = missing.size()) {
        groups.append({ selectedCount(n) + QStringLiteral(" cannot be found"),
            QStringLiteral("exclamationmark.triangle.fill"), true, std::nullopt,
            QStringLiteral("Locate Missing\u2026"), Action::locateMissing, missing });
    }
    if (const qsizetype n = trash.size()) {
        groups.append({ selectedCount(n) + pick(n, " is", " are") + QStringLiteral(" in the Trash"),
            QStringLiteral("trash.fill"), false,
            QStringLiteral("Put ") + pick(n, "it", "them")
                + QStringLiteral(" back from the Trash, or remove ") + pick(n, "it", "them")
                + QStringLiteral(" from the catalog."),
            std::nullopt, Action::none, trash });
    }
    // Drive names in the standard text order.
    QStringList drives = offline.keys();
    // The map's keys come sorted by character code, which puts "Zeta" before "alpha"; comparing by
    // locale gives the order a reader expects.
    std::sort(drives.begin(), drives.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    for (const QString& drive : drives) {
        // The name comes from the map's own keys, so the lookup finds an existing list and adds
        // none.
        const QList<QUuid>& ids = offline[drive];
        const qsizetype n = ids.size();
        groups.append({ selectedCount(n) + pick(n, " is", " are")
                + QStringLiteral(" on a drive that is not connected (") + drive + QStringLiteral(")"),
            QStringLiteral("externaldrive.badge.xmark"), false,
            QStringLiteral("Connect the drive. If ") + pick(n, "its file is", "their files are")
                + QStringLiteral(" now somewhere else, choose Find \u25B8 Locate Missing\u2026"),
            std::nullopt, Action::none, ids });
    }
    if (const qsizetype n = cloud.size()) {
        groups.append(
            { selectedCount(n) + pick(n, " is", " are") + QStringLiteral(" in the cloud, not downloaded"),
                QStringLiteral("cloud.fill"), false, std::nullopt, std::nullopt, Action::none, cloud });
    }
    if (const qsizetype n = notRead.size()) {
        // Takes the total as well, so the words can set the waiting items against everything
        // shown.
        groups.append({ StopWords::detailsNotRead(n, items.size()), QStringLiteral("exclamationmark.circle"),
            false, std::nullopt, std::nullopt, Action::none, notRead });
    }
    return groups;
}

// Walks the list for formats and unshowable files first, then for rotations. The first item that
// qualifies ends the walk, so for several items the note says "some" even when it holds for all of
// them.
std::optional<QString> catalogOnlyNote(const ImageLibrary& library, const QList<ImageAsset>& items)
{
    const qsizetype n = items.size();
    if (n == 0)
        return std::nullopt;
    const QString some = QStringLiteral(
        "Saved in the catalog only for some selected items: their changes are not written into their files.");
    const auto& embeddable = MediaFormats::embeddableExtensions();
    const auto& cantShow = library.cantShowIDs.get();
    // The items of a selection come in runs of one extension: each run asks once.
    const QString* checked = nullptr;
    for (const ImageAsset& item : items) {
        const QString& extension = item.fileExtension();
        // For jpg, jpg, png the set is asked twice, not three times. Skipping is sound because an
        // extension that is not embeddable returns at once, so a remembered one has passed. The
        // pointer needs fileExtension to return a reference that outlives the loop round.
        const bool known = checked && extension == *checked;
        // The cantShow test depends on the id, not the extension, so it is made for each item even
        // within a run.
        if ((!known && !embeddable.contains(extension))
            || (!cantShow.isEmpty() && cantShow.contains(item.id())))
            return n == 1
                ? QStringLiteral("Saved in the catalog only: changes are not written into this file.")
                : some;
        checked = &extension;
    }
    const auto& turned = library.editedOrientations.get();
    if (turned.isEmpty())
        return std::nullopt;
    // A second walk, because a format can be embeddable and still not be among those whose
    // orientation can be written.
    for (const ImageAsset& item : items) {
        if (turned.contains(item.id())
            && !ImageLibrary::orientationWritableExtensions().contains(item.fileExtension()))
            return n == 1 ? QStringLiteral("This item\u2019s rotation is stored only in the catalog.") : some;
    }
    return std::nullopt;
}

std::optional<QString> formatNote(
    const ImageLibrary& library, const QList<ImageAsset>& items, bool annotations)
{
    if (items.size() != 1)
        return std::nullopt;
    const ImageAsset& item = items.first();
    const ExtendedMetadata* ext = item.extendedMetadata();
    // The annotations branch returns on every path and never falls into the play and show notes.
    // The sidecar names are tried in order, and the first one set decides the note.
    if (annotations) {
        if (!ext)
            return std::nullopt;
        if (const auto name = ext->sidecarName())
            return QStringLiteral("Tags read from ") + *name;
        if (const auto name = ext->sidecarUnreadable())
            return QStringLiteral("Its sidecar ") + *name
                + QStringLiteral(" could not be read. Add its folder, then choose Rebuild Item, to read it.");
        if (const auto name = ext->sidecarDamaged())
            return QStringLiteral("Its sidecar ") + *name
                + QStringLiteral(" is damaged and could not be read.");
        return std::nullopt;
    }
    // Audio always ends here, with or without a note, so the cantShow test below does not apply to
    // it. A video that is not marked unplayable does go on to that test.
    if (item.mediaKind() == MediaKind::audio) {
        if (ext && ext->audioPlayable() == false)
            return QStringLiteral("This audio file cannot be played in Vantorelle. Right-click and choose "
                                  "\u201COpen With\u201D to play it in another app. ")
                + kTags;
        return std::nullopt;
    }
    if (item.mediaKind() == MediaKind::video && ext && ext->videoPlayable() == false)
        return QStringLiteral(
                   "This video cannot be played in Vantorelle. Right-click and choose \u201COpen With\u201D "
                   "to play it in another app. ")
            + kTags;
    // A file that cannot be reached has its own banner; this computer could
    // open it once it is back.
    if (library.cantShowIDs->contains(item.id()) && !library.fileUnavailableReason(item.id())) {
        // No system-version rule applies here, so only the plain words come back.
        const QString words = MediaFormats::cantShowWords(item.path(), 99);
        // Compares the exact text, so it must stay equal to what cantShowWords returns; otherwise
        // the reason is left out. Other words just get a full stop and the sentence about tags.
        if (words == QLatin1String("Cannot show this file"))
            return QStringLiteral("Cannot show this file: this computer cannot open it. ") + kTags;
        return words + QStringLiteral(". ") + kTags;
    }
    return std::nullopt;
}

} // namespace InfoPaneShown
} // namespace vt
