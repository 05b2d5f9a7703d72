/*
 * Decides one menu item at a time: whether it is enabled, and on the way its check mark, title or
 * visibility. Control enters at decide, which first turns down what a running slideshow forbids,
 * then settles items without an action, and leaves the rest to a chain of comparisons on the
 * action's name. Rows that can be answered without a library stand before the chain's null test;
 * the rows after it use the library freely. For rating, moving and switching views the chain asks
 * the public predicates at the end, so the menu agrees with other callers of them.
 */
#include "window/MenuValidation.h"

#include "library/ExtendedMetadata.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"
#include "library/LibraryRemoval.h"
#include "library/SortField.h"
#include "library/StarRating.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "library/UndoWords.h"
#include "platform/UserDefaults.h"
#include "window/WindowCommandsFacts.h"

#include <algorithm>

namespace vt::MenuValidation {

namespace {

// Names are read as Latin-1, which suits the ASCII action names given here; a name listed twice is
// kept once.
QSet<QString> actionSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

// An ID counts here even when its item is filtered out of view, as only the set of IDs is looked
// at.
bool selectionEmpty(const ImageLibrary& library)
{
    return library.selectedIDs->isEmpty();
}

// The title without a mark after a tab (shown at the right of the item).
QString plainTitle(const QString& title)
{
    const qsizetype tab = title.indexOf(u'\t');
    return tab < 0 ? title : title.left(tab);
}

// A stored value that is unset or not one of the four gives the first entry, standardLight, so one
// style is current whatever the defaults hold. Moving another entry to the front would change that
// default.
QString mapStyleNow(const UserDefaults& defaults)
{
    static const QStringList styles { QStringLiteral("standardLight"), QStringLiteral("standardDark"),
        QStringLiteral("satellite"), QStringLiteral("hybrid") };
    const QString stored = defaults.string(QStringLiteral("VT.map.style")).value_or(QString());
    return styles.contains(stored) ? stored : styles.first();
}

// The panel counts as shown until a choice has been stored, which is why the key's presence is
// asked before its value.
bool loupeZoomPanelShown(const UserDefaults& defaults)
{
    const QString key = QStringLiteral("VT.map.loupeZoomPanel");
    return defaults.hasStoredValue(key) ? defaults.boolValue(key) : true;
}

// Only whole-number types pass. QVariant would also convert a bool, a double or a text such as
// "12", and a row carrying one of those by mistake would then be taken for a number it was never
// given.
std::optional<std::int64_t> integerOf(const QVariant& value)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        const qlonglong number = value.toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// As strict as integerOf: toString would turn a number into text too, so the type is tested first.
std::optional<QString> textOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool viewModeIsMedia(const ImageLibrary& library)
{
    return library.viewMode.get() == ViewMode::media;
}

// The rows that read the library; the item is decided, `enabled` returned.
bool decideWithLibrary(MenuItemState& item, const WindowState& state, const UserDefaults& defaults)
{
    // This is a reference into the item, so it stays good only while the rows below leave
    // item.action alone; they change the title and the check mark.
    const QString& a = item.action;
    const ImageLibrary* library = state.library;

    if (a == u"toggleMapWindow:") {
        item.title = state.mapShowing ? QStringLiteral("Hide Map") : QStringLiteral("Show Map");
        return true;
    }
    if (a == u"toggleMapLoupe:") {
        item.checked = defaults.boolValue(QStringLiteral("VT.map.loupe"));
        return true;
    }
    if (a == u"resetLoupePosition:")
        return defaults.boolValue(QStringLiteral("VT.map.loupe"));
    if (a == u"toggleLoupeZoomPanel:") {
        // The tick is set even when the loupe is off and the row disabled, so a greyed row still
        // shows the stored choice.
        item.checked = loupeZoomPanelShown(defaults);
        return defaults.boolValue(QStringLiteral("VT.map.loupe"));
    }
    if (a == u"resetLoupePanelPosition:")
        return state.loupePanelShowing;
    if (a == u"toggleLoupePanelCollapsed:") {
        item.title = state.loupePanelCollapsed ? QStringLiteral("Expand Loupe Zoom Panel")
                                               : QStringLiteral("Collapse Loupe Zoom Panel");
        return state.loupePanelShowing;
    }
    if (a == u"setMapStyle:") {
        const std::optional<QString> raw = textOf(item.representedObject);
        // A row without a text object loses its tick but stays enabled; otherwise exactly the row
        // of the current style is ticked.
        item.checked = raw && *raw == mapStyleNow(defaults);
        return true;
    }
    if (a == u"showFind:")
        return true;
    if (a == u"togglePlayVideoOnSelect:") {
        item.checked = defaults.boolValue(QStringLiteral("VT.grid.playVideoOnSelect"));
        return true;
    }
    // Without a library the row stays enabled; with one, only the media view turns it off.
    if (a == u"selectAll:")
        return !library || !viewModeIsMedia(*library);
    if (a == u"sortByField:") {
        const std::optional<QString> raw = textOf(item.representedObject);
        const std::optional<SortField> field = raw ? SortFields::fromRawValue(*raw) : std::nullopt;
        // A row whose object names no known sort field can do nothing, so it is disabled and a
        // tick left from before is cleared.
        if (!field) {
            item.checked = false;
            return false;
        }
        // The title may still carry the mark from the last time it was decided. It is cut off
        // first, since otherwise "Name", tab, mark would gain a second tab and mark on the next
        // pass, and a column no longer shown would keep its mark.
        item.title = plainTitle(item.title);
        if (!library) {
            item.checked = false;
            return true;
        }
        // The field is known to have a value here, so a library without a sort field ticks no row.
        item.checked = library->sortField.get() == field;
        const QList<ListColumnSpec>& columns = library->listColumns.get();
        const bool shown = std::any_of(columns.cbegin(), columns.cend(),
            [&](const ListColumnSpec& column) { return column.id == *raw; });
        if (shown)
            item.title += u'\t' + listColumnMark;
        // Tick and mark are set before this answer, so they are right even while a scan keeps the
        // row disabled.
        return !library->isScanning.get();
    }

    // Every other row needs the library.
    if (!library) {
        // An item keeps its check mark between decisions, so ticks that described a library must
        // be cleared when there is none.
        if (a == u"toggleCatalogOnlyIcon:" || a == u"toggleClockBadge:" || a == u"toggleTileDetail:"
            || a == u"setTileTextSize:" || a == u"showGridView:" || a == u"showListView:"
            || a == u"showMediaView:" || a == u"setRatingFromMenu:")
            item.checked = false;
        if (a == u"undoLastAction:")
            item.title = QStringLiteral("Undo");
        if (a == u"redoLastAction:")
            item.title = QStringLiteral("Redo");
        // The window's own actions are disabled without a library, except these two; an action
        // outside the set is not this chain's to refuse and stays enabled, as it does at the end
        // of the function.
        return !windowActions().contains(a) || a == u"chooseFolder:" || a == u"setGPSDataChoice:";
    }

    if (a == u"removeFromGrid:" || a == u"moveToTrash:" || a == u"rebuildItem:" || a == u"embedLabelsToFiles:"
        || a == u"showSelectedItems:" || a == u"hideSelectedItems:")
        return !selectionEmpty(*library);
    if (a == u"readChangesFromFiles:")
        return !WindowCommandsFacts::changedByAppIDs(*library).isEmpty();
    if (a == u"deselectAllItems:")
        return !state.textEditing && !viewModeIsMedia(*library) && !selectionEmpty(*library);
    if (a == u"copy:" || a == u"copySelectedFiles:")
        return WindowCommandsFacts::hasKnownUsableSelection(*library);
    if (a == u"setRatingFromMenu:") {
        // The item's tag is the rating it stands for. The tick is set apart from the answer, so it
        // also shows while rating is not possible.
        item.checked = ratingTicked(*library, item.tag);
        return canRateFromKeys(state);
    }
    if (a == u"moveSelectionToTop:")
        return canMoveSelection(state, true);
    if (a == u"moveSelectionToBottom:")
        return canMoveSelection(state, false);
    if (a == u"sortAgain:")
        return !state.textEditing && library->lastSortField->has_value() && !library->isScanning.get();
    if (a == u"showGridView:" || a == u"showListView:" || a == u"showMediaView:") {
        // The condition above leaves three actions, so what is neither grid nor list must be
        // media; a fourth action added there needs its own case here.
        const ViewMode mode = a == u"showGridView:" ? ViewMode::thumbnails
            : a == u"showListView:"                 ? ViewMode::list
                                                    : ViewMode::media;
        item.checked = library->viewMode.get() == mode;
        return canShowView(state);
    }
    if (a == u"rotateClockwise:" || a == u"rotateCounterClockwise:") {
        // One selected item that is not audio is enough: a photo and a sound file selected
        // together enable the row, sound files alone do not.
        for (const ImageAsset& asset : library->assets.get())
            if (library->selectedIDs->contains(asset.id()) && !(asset.mediaKind() == MediaKind::audio))
                return true;
        return false;
    }
    if (a == u"togglePlaySelectedVideo:")
        return WindowCommandsFacts::singleSelectedVideoID(*library).has_value();
    if (a == u"relocateSelected:")
        return !library->locateTargets().isEmpty();
    if (a == u"revealSelectedInFileManager:") {
        // The check is made once and asked for each selected ID. Unlike the copy rows, this one
        // also counts selected items that are not displayed. An empty selection gives false.
        const auto usable = LibraryRemoval::usableCheck(*library);
        const ImageLibrary::IDSet& selected = library->selectedIDs.get();
        return std::any_of(selected.cbegin(), selected.cend(), [&](const QUuid& id) { return usable(id); });
    }
    if (a == u"renameSelected:") {
        const ImageLibrary::IDSet& selected = library->selectedIDs.get();
        // The size is tested first because reading the first ID of an empty set is not allowed;
        // the file must then have no reason to be unavailable.
        return selected.size() == 1 && !library->fileUnavailableReason(*selected.cbegin());
    }
    if (a == u"showAllItems:")
        return LibraryFilter::isActive(*library) || library->findMatches.has_value();
    if (a == u"showHiddenItems:")
        return !library->assets->isEmpty();
    if (a == u"hideFind:")
        return library->findOpen.get();
    if (a == u"undoLastAction:") {
        // While text is edited, Undo belongs to the text field unless that has nothing of its own
        // to undo. The stored action is read for the title only when enabled is true, which
        // includes the test that it has a value.
        const bool enabled = (!state.textEditing || state.textLeavesUndo) && library->undoAction->has_value();
        item.title = enabled ? UndoWords::menuTitle(*library->undoAction.get()) : QStringLiteral("Undo");
        return enabled;
    }
    if (a == u"redoLastAction:") {
        // Redo follows the same rule for text fields and also waits until no sheet or modal dialog
        // is up.
        const bool enabled = (!state.textEditing || state.textLeavesUndo) && !state.blocking()
            && library->redoAction->has_value();
        item.title = enabled ? UndoWords::redoMenuTitle(*library->redoAction.get()) : QStringLiteral("Redo");
        return enabled;
    }
    if (a == u"invertSortOrder:")
        return library->sortField->has_value() && !library->isScanning.get();
    if (a == u"finishAdding:" || a == u"showFilesNotYetAdded:")
        return library->hasUnfinishedAdd() && !library->isScanning.get();
    if (a == u"showFilesNotAdded:")
        return !library->skippedFiles->isEmpty() || !library->leftOutFiles->isEmpty();
    if (a == u"toggleCatalogOnlyIcon:") {
        // The flag records that the badge is hidden, so the tick is its opposite: flag set, no
        // tick.
        item.checked = !library->tileDetails->contains(TileDetails::hideCatalogOnlyBadge);
        return true;
    }
    if (a == u"toggleClockBadge:") {
        item.checked = library->tileDetails->contains(TileDetails::clockBadge);
        return true;
    }
    if (a == u"toggleTileDetail:") {
        const std::optional<std::int64_t> raw = integerOf(item.representedObject);
        if (!raw) {
            item.checked = false;
            return false;
        }
        const TileDetails detail(*raw);
        const TileDetails now = library->tileDetails.get();
        item.checked = now.contains(detail);
        // The tick tells whether the detail is on now; whether the row may be used is a separate
        // question, left to canTick.
        return now.canTick(detail);
    }
    if (a == u"setTileTextSize:") {
        const std::optional<QString> raw = textOf(item.representedObject);
        if (!raw) {
            item.checked = false;
            return false;
        }
        item.checked = *raw == library->tileTextSize->rawValue();
        return true;
    }
    if (a == u"zoomInThumbnails:" || a == u"zoomOutThumbnails:" || a == u"zoomDefaultThumbnails:")
        return !library->assets->isEmpty() && !viewModeIsMedia(*library);
    // chooseFolder:, setGPSDataChoice: and every action of no table row.
    return true;
}

} // namespace

// Built on the first call and shared afterwards. A row added after the null test in
// decideWithLibrary must be listed here as well, or it would be enabled in a window without a
// library.
const QSet<QString>& windowActions()
{
    static const QSet<QString> actions
        = actionSet({ "toggleMapWindow:", "toggleMapLoupe:", "resetLoupePosition:", "toggleLoupeZoomPanel:",
            "resetLoupePanelPosition:", "toggleLoupePanelCollapsed:", "setMapStyle:", "removeFromGrid:",
            "moveToTrash:", "rebuildItem:", "embedLabelsToFiles:", "showSelectedItems:", "hideSelectedItems:",
            "readChangesFromFiles:", "deselectAllItems:", "copy:", "copySelectedFiles:", "setRatingFromMenu:",
            "moveSelectionToTop:", "moveSelectionToBottom:", "sortAgain:", "showGridView:", "showListView:",
            "showMediaView:", "rotateClockwise:", "rotateCounterClockwise:", "togglePlaySelectedVideo:",
            "togglePlayVideoOnSelect:", "relocateSelected:", "revealSelectedInFileManager:",
            "renameSelected:", "showAllItems:", "showHiddenItems:", "showFind:", "hideFind:",
            "undoLastAction:", "redoLastAction:", "selectAll:", "sortByField:", "invertSortOrder:",
            "finishAdding:", "showFilesNotYetAdded:", "showFilesNotAdded:", "toggleCatalogOnlyIcon:",
            "toggleClockBadge:", "toggleTileDetail:", "setTileTextSize:", "zoomInThumbnails:",
            "zoomOutThumbnails:", "zoomDefaultThumbnails:", "chooseFolder:", "setGPSDataChoice:" });
    return actions;
}

// Actions not listed here, such as sortByField:, are decided by their usual rules while the
// slideshow runs.
const QSet<QString>& disabledDuringSlideshow()
{
    static const QSet<QString> actions = actionSet({ "rebuildItem:", "rotateClockwise:",
        "rotateCounterClockwise:", "embedLabelsToFiles:", "removeFromGrid:", "moveToTrash:",
        "relocateSelected:", "renameSelected:", "togglePlaySelectedVideo:", "togglePlayVideoOnSelect:",
        "undoLastAction:", "redoLastAction:", "showFind:", "showSelectedItems:", "hideSelectedItems:",
        "moveSelectionToTop:", "setRatingFromMenu:", "moveSelectionToBottom:", "copy:", "copySelectedFiles:",
        "revealSelectedInFileManager:", "deselectAllItems:" });
    return actions;
}

bool decide(MenuItemState& item, const WindowState& state, const UserDefaults& defaults)
{
    // This returns before any row is looked at, so the item keeps the title and check mark it had
    // before the slideshow began.
    if (state.slideshowRunning && disabledDuringSlideshow().contains(item.action))
        return item.enabled = false;
    // Items without an action are enabled whatever the window's state. The null test comes first
    // in the condition below, so a window without a catalog hides the line instead of reading its
    // details.
    if (item.action.isEmpty()) {
        // The information line under the tile details shows once four are on.
        if (item.tag == upToFourDetailsTag)
            item.hidden
                = !state.library || state.library->tileDetails->lines().size() < TileDetails::maxLines;
        return item.enabled = true;
    }
    // One assignment gives both the stored state and the answer, so they can't differ.
    return item.enabled = decideWithLibrary(item, state, defaults);
}

// The library is tested for null before anything is read from it. A selection already at the
// wanted edge is refused, since the move would change nothing.
bool canMoveSelection(const WindowState& state, bool toTop)
{
    const ImageLibrary* library = state.library;
    return state.hasWindow && library && !state.sheetAttached && !state.appModal && !state.slideshowRunning
        && !viewModeIsMedia(*library) && !selectionEmpty(*library) && !state.textEditing
        && !library->selectionIsAtEdge(toTop);
}

// Needs a selection but, unlike canShowView, neither the key window nor a keyboard focus outside
// the window's trees.
bool canRateFromKeys(const WindowState& state)
{
    return state.hasWindow && state.library && !selectionEmpty(*state.library) && !state.blocking()
        && !state.slideshowRunning && !state.textEditing;
}

// An empty selection is no obstacle, since the view concerns the whole catalog.
bool canShowView(const WindowState& state)
{
    return state.hasWindow && state.library && state.isKeyWindow && !state.blocking()
        && !state.slideshowRunning && !state.textEditing && !state.outlineFocus;
}

// Steps from the current view by a signed distance without wrapping round: from the list at index
// 1, +1 gives 2, the media view, and +1 from there gives 3, which is refused.
bool canSwitchView(const WindowState& state, int by)
{
    if (!canShowView(state))
        return false;
    // canShowView has already made sure that there is a library to read.
    const int index = WindowCommandsFacts::viewIndex(state.library->viewMode.get()) + by;
    return index >= 0 && index < int(WindowCommandsFacts::viewOrder().size());
}

bool ratingTicked(const ImageLibrary& library, int rating)
{
    const ImageLibrary::IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return false;
    // Collects the different ratings of the selection. Two items with 3 stars give one value, and
    // only the row for 3 is ticked; 3 and 5 stars give two, and no row is. Selected IDs without an
    // asset add nothing, so a selection made only of those ticks no row either.
    QSet<int> ratings;
    for (const ImageAsset& asset : library.assets.get()) {
        if (!selected.contains(asset.id()))
            continue;
        ratings.insert(StarRating::stars(library.effectiveRating(asset)));
    }
    return ratings.size() == 1 && *ratings.cbegin() == rating;
}

} // namespace vt::MenuValidation
