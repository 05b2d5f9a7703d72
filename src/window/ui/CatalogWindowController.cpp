/*
 * Validates and carries out the menu commands of one catalog window, passes arrow keys from the
 * map to its current view, and keeps the window's width in step with what its content needs. A
 * command enters through perform, which runs validateMenuItem on a copy and then either acts on
 * the library directly or hands over to one of the flow objects made in the constructor.
 * Validation and key handling both judge by state(), a snapshot gathered afresh on each call from
 * the window, the map, the focus and the library. The catalog, library and window are reached
 * through m_target and checked for null before use, since they can be gone while the controller
 * still gets calls. Width checks and scrolling after a resize run late, from two single-shot
 * timers that start over with each new request.
 */
#include "window/ui/CatalogWindowController.h"

#include "catalog/Catalog.h"
#include "content/ui/TabCycle.h"
#include "edits/UndoRunner.h"
#include "library/GPSTrustChoice.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"
#include "library/LibraryViewSettings.h"
#include "library/SortField.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "map/MapPrefs.h"
#include "map/MapWords.h"
#include "map/ui/LoupePanelMenu.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/MapContainerView.h"
#include "map/ui/MapWindowController.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/TextFieldCommands.h"
#include "relocate/ui/LocateMissingFlow.h"
#include "slideshow/SlideshowController.h"
#include "window/WindowCommandsFacts.h"
#include "window/WindowFitCheck.h"
#include "window/ui/AddFlow.h"
#include "window/ui/CatalogSlideshow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/EmbedFlow.h"
#include "window/ui/FileRechecks.h"
#include "window/ui/FilesFlow.h"
#include "window/ui/RebuildFlow.h"
#include "window/ui/RenameFlow.h"
#include "window/ui/WindowAlerts.h"
#include "window/ui/WindowNotices.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTreeView>

namespace vt {

namespace {

// Subclasses of the three editors count too, and a null widget gives false because qobject_cast
// passes null through. Three casts are needed because these Qt classes share no text-editing base
// class.
bool isTextWidget(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

// The lambda given to FileRechecks reads m_notices when it is called, not when it is made, so it
// must not run before m_notices is set. The later flows dereference m_notices and m_embed while
// being built. C++ initialises members in the order the class declares them, whatever the order
// here, so those two must stay declared ahead of the flows that use them.
CatalogWindowController::CatalogWindowController(Catalog& catalog, CatalogWindow& window)
    : QObject(&window)
    , m_target(catalog, window)
    , m_rechecks(new FileRechecks(
          m_target, [this] { return m_notices->relocationPromptUp(); }, this))
    , m_notices(new WindowNotices(m_target, hooks, this))
    , m_add(new AddFlow(m_target, this))
    , m_rename(new RenameFlow(m_target, hooks, this))
    , m_files(new FilesFlow(m_target, this))
    , m_embed(new EmbedFlow(m_target, hooks, *m_notices, this))
    , m_rebuild(new RebuildFlow(m_target, hooks, *m_embed, *m_notices, this))
{
    // Starting a running QTimer restarts it, so a burst of requests ends in one checkFit, one
    // delay after the last of them.
    m_fitDebounce.setSingleShot(true);
    connect(&m_fitDebounce, &QTimer::timeout, this, &CatalogWindowController::checkFit);
    m_resizeSettle.setSingleShot(true);
    connect(&m_resizeSettle, &QTimer::timeout, this, [this] {
        // The library is looked up when the timer fires, not when it starts, because the catalog
        // may have gone in between.
        if (ImageLibrary* lib = library())
            lib->keepSelectionInView();
    });
    NotificationCenter::shared().observe(WindowFit::changed(), this, [this](const Notification& n) {
        // A notification without a document ID, or one that comes while there is no library, is
        // not filtered out and still asks for a check. checkFit then does nothing if the library
        // is missing.
        const QVariant object = n.userInfo.value(WindowFit::documentIDKey());
        // Another catalog's content is not this window's.
        if (object.canConvert<QUuid>() && library() && object.value<QUuid>() != library()->documentID)
            return;
        fitMayHaveChanged();
    });
}

CatalogWindowController::~CatalogWindowController() = default;

// Returns whether the action was a loupe command, not whether anything changed: with no map open,
// resetting the panel position still returns true. perform relies on this to stop there rather
// than search its own list of actions.
bool CatalogWindowController::performLoupeCommand(const QString& a)
{
    UserDefaults& d = UserDefaults::shared();
    CatalogWindow* win = window();
    MapWindowController* map = win ? MapWindowController::map(win) : nullptr;
    if (a == u"toggleMapLoupe:") {
        MapPrefs::setShowLoupe(d, !MapPrefs::showLoupe(d));
    } else if (a == u"resetLoupePosition:") {
        // The stored geometry is removed first, so that the maps find no old values when they are
        // synced afterwards.
        for (const QString& key : MapPrefs::loupeGeometryKeys())
            d.remove(key);
        MapWindowController::syncLoupePositionInEveryMap();
    } else if (a == u"toggleLoupeZoomPanel:") {
        MapPrefs::setShowLoupeZoomPanel(d, !MapPrefs::showLoupeZoomPanel(d));
    } else if (a == u"toggleLoupePanelCollapsed:") {
        LoupePanelMenu::toggleCollapsed(map);
    } else if (a == u"resetLoupePanelPosition:") {
        if (MapContainerView* container = map ? map->mapContainer() : nullptr)
            container->sliderPanel().resetPositionToDefault();
    } else {
        return false;
    }
    return true;
}

Catalog* CatalogWindowController::catalog() const
{
    return m_target.catalog();
}

ImageLibrary* CatalogWindowController::library() const
{
    return m_target.library();
}

CatalogWindow* CatalogWindowController::window() const
{
    return m_target.window();
}

// --- Validation and dispatch

WindowState CatalogWindowController::state() const
{
    WindowState s;
    CatalogWindow* win = window();
    s.hasWindow = win != nullptr;
    s.library = library();
    s.slideshowRunning = slideshowRunning;
    s.mapShowing = win && MapWindowController::isShowingMap(win);
    MapWindowController* map = win ? MapWindowController::map(win) : nullptr;
    s.loupePanelShowing = LoupePanelMenu::panelShowing(map);
    s.loupePanelCollapsed = LoupePanelMenu::collapseTitle(map) == MapWords::expandPanel();
    if (win) {
        QWidget* key = CommandRouter::keyWindow();
        // The router's key window decides when there is one. Qt's own active-window answer is used
        // only when the router names none.
        s.isKeyWindow = key ? key == win : win->isActiveWindow();
        s.sheetAttached = WindowAlerts::hasSheet(win);
        QWidget* focus = win->focusWidget();
        // QWidget::focusWidget also names the child that last had the focus in an inactive window,
        // so hasFocus is needed to tell that text is being edited right now.
        s.textEditing = focus && isTextWidget(focus) && focus->hasFocus();
        s.textLeavesUndo = s.textEditing && TextFieldCommands::leavesUndoToWindow(focus);
        const auto* tree = qobject_cast<const QTreeView*>(focus);
        // Only a tree that draws expanders at its root counts as an outline. A flat list is a
        // QTreeView as well, but with rootIsDecorated off it is left out.
        s.outlineFocus = tree && tree->rootIsDecorated() && tree->hasFocus();
    }
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog that is modal only to its own window does not count here; sheets on this window are
    // reported by sheetAttached.
    s.appModal = modal && modal->windowModality() == Qt::ApplicationModal;
    return s;
}

// The full screen command is claimed only while the slideshow takes it. Otherwise the answer is
// false, even if the action were in the general set.
bool CatalogWindowController::answers(const QString& action) const
{
    if (action == u"toggleFullScreen:")
        return slideshow && slideshow->takesFullScreenCommand();
    return MenuValidation::windowActions().contains(action);
}

// Works on the item in place: the title and the enabled flag may both change. The result is true
// only if MenuValidation accepts the item and it is still enabled after the check for hooks.
bool CatalogWindowController::validateMenuItem(MenuItemState& item)
{
    if (item.action == u"toggleFullScreen:") {
        const CatalogWindow* win = window();
        item.title = win && win->isFullScreen() ? QStringLiteral("Exit Full Screen")
                                                : QStringLiteral("Enter Full Screen");
        return slideshow && slideshow->takesFullScreenCommand();
    }
    const bool decided = MenuValidation::decide(item, state(), UserDefaults::shared());
    // These commands do their work through hooks, so each is disabled while its hook is unset.
    // Renaming needs both of its hooks; one alone is not enough.
    if ((item.action == u"embedLabelsToFiles:" && !hooks.embedPendingLabels)
        || (item.action == u"moveToTrash:" && !hooks.moveToTrash)
        || (item.action == u"removeFromGrid:" && !hooks.removeSelected)
        || (item.action == u"renameSelected:" && (!hooks.renameFile || !hooks.beginRename)))
        item.enabled = false;
    return decided && item.enabled;
}

bool CatalogWindowController::canMoveSelection(bool toTop) const
{
    return MenuValidation::canMoveSelection(state(), toTop);
}

// Adds a condition that state() does not carry: the catalog itself must be ready for edits.
bool CatalogWindowController::canRateFromKeys() const
{
    return MenuValidation::canRateFromKeys(state()) && catalog() && catalog()->isReadyForEdits();
}

bool CatalogWindowController::canShowView() const
{
    return MenuValidation::canShowView(state());
}

bool CatalogWindowController::canSwitchView(int by) const
{
    return MenuValidation::canSwitchView(state(), by);
}

bool CatalogWindowController::stepView(int by)
{
    // This check has to come first: the lines below dereference the library and index the view
    // order without testing either. With the current view at index 0 and by = 1, the view at index
    // 1 is shown; QList::at does not tolerate an index out of range.
    if (!canSwitchView(by))
        return false;
    const QList<ViewMode>& order = WindowCommandsFacts::viewOrder();
    show(order.at(WindowCommandsFacts::viewIndex(library()->viewMode.get()) + by));
    return true;
}

void CatalogWindowController::show(ViewMode mode)
{
    // Asking for the mode already showing does nothing, so the selection is not narrowed by a
    // repeated command.
    ImageLibrary* lib = library();
    if (!lib || !canShowView() || lib->viewMode.get() == mode)
        return;
    if (mode == ViewMode::media) {
        // The media view starts from a single item. The search follows display order: with A, B, C
        // shown and B and C selected, B is kept; if no shown item is selected, A is taken. With
        // nothing shown, the selection stays as it is. This happens before the mode changes, so
        // whatever reacts to the new mode already finds the selection narrowed.
        const ImageLibrary::Items& shown = lib->cachedDisplayedAssets();
        const auto selected = std::find_if(shown.cbegin(), shown.cend(),
            [&](const ImageAsset& asset) { return lib->selectedIDs->contains(asset.id()); });
        if (selected != shown.cend())
            lib->selectSingle(selected->id());
        else if (!shown.isEmpty())
            lib->selectSingle(shown.first().id());
    }
    lib->viewMode.set(mode);
}

void CatalogWindowController::hideFind()
{
    ImageLibrary* lib = library();
    if (!lib || !lib->findOpen.get())
        return;
    // Find is closed before the selection is brought into view and the focus goes back to the
    // items, so both steps work on the view without it.
    lib->findOpen.set(false);
    lib->keepSelectionInView();
    TabCycle::returnToItemView(window());
}

// The result tells the caller whether Esc was used up here; false leaves the key free for
// something else.
bool CatalogWindowController::closeFindOnEsc()
{
    ImageLibrary* lib = library();
    if (!lib || !lib->findOpen.get())
        return false;
    hideFind();
    return true;
}

void CatalogWindowController::perform(const MenuItemState& item)
{
    // Validation writes to the item, so it gets a copy. Running it here means a command is refused
    // if the state has changed since its menu was drawn, or if no menu was involved.
    MenuItemState checked = item;
    if (!validateMenuItem(checked))
        return;
    if (item.action == u"toggleFullScreen:") {
        // slideshow needs no null test here, because validateMenuItem returns false for this
        // action when there is none.
        slideshow->toggleFullScreen();
        return;
    }
    // The map and loupe commands are handled before the library is required, since they act on
    // windows and preferences.
    if (item.action == u"toggleMapWindow:") {
        if (CatalogWindow* win = window())
            MapWindowController::toggle(win);
        return;
    }
    if (item.action == u"setMapStyle:") {
        const QVariant raw = item.representedObject;
        // A value that is not a string, or a name MapKinds does not know, leaves the map style
        // unchanged.
        if (raw.typeId() == QMetaType::QString) {
            if (const std::optional<MapStyle> style = MapKinds::style(raw.toString()))
                MapPrefs::setMapStyle(UserDefaults::shared(), *style);
        }
        return;
    }
    if (performLoupeCommand(item.action))
        return;
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const QString& a = item.action;
    // A copy, so commands that take a set of IDs get the selection as it stood when the command
    // began, even if the library changes it on the way.
    const ImageLibrary::IDSet selection = lib->selectedIDs.get();
    // Empty when the item carries no string. The commands below that parse it do nothing if it
    // does not convert.
    const QString raw = item.representedObject.typeId() == QMetaType::QString
        ? item.representedObject.toString()
        : QString();

    if (a == u"undoLastAction:")
        UndoRunner::performUndo(*lib, hooks.undoOutside);
    else if (a == u"redoLastAction:")
        UndoRunner::performRedo(*lib, hooks.undoOutside);
    else if (a == u"selectAll:") {
        if (lib->viewMode.get() != ViewMode::media)
            lib->selectAll();
    } else if (a == u"deselectAllItems:")
        lib->deselectAll();
    else if (a == u"removeFromGrid:") {
        if (hooks.removeSelected)
            hooks.removeSelected(*lib);
    } else if (a == u"moveToTrash:") {
        if (hooks.moveToTrash)
            hooks.moveToTrash(*lib, lib->selectedURLs());
    } else if (a == u"copy:" || a == u"copySelectedFiles:")
        m_files->copySelectedFiles();
    else if (a == u"revealSelectedInFileManager:")
        m_files->revealSelected();
    else if (a == u"relocateSelected:")
        LocateMissingFlow::run(*lib, window(), std::nullopt);
    else if (a == u"showGridView:")
        show(ViewMode::thumbnails);
    else if (a == u"showListView:")
        show(ViewMode::list);
    else if (a == u"showMediaView:")
        show(ViewMode::media);
    else if (a == u"sortByField:") {
        if (const std::optional<SortField> field = SortFields::fromRawValue(raw))
            lib->setSortField(*field);
    } else if (a == u"invertSortOrder:") {
        // Without a sort field there is no order to invert, so the command has no effect.
        if (lib->sortField->has_value())
            lib->setSortAscending(!lib->sortAscending.get());
    } else if (a == u"sortAgain:") {
        // Brings back the last field together with its direction, through one call that sets both.
        if (const std::optional<SortField> field = lib->lastSortField.get())
            lib->setSort(*field, lib->lastSortAscending.get());
    } else if (a == u"zoomInThumbnails:" || a == u"zoomOutThumbnails:" || a == u"zoomDefaultThumbnails:") {
        const ViewMode mode = lib->viewMode.get();
        const bool in = a == u"zoomInThumbnails:";
        // The same three commands act on tile size in the grid and on row size in the list. In the
        // media view neither branch applies and nothing happens.
        if (mode == ViewMode::thumbnails) {
            if (a == u"zoomDefaultThumbnails:")
                LibraryViewSettings::setThumbnailSize(*lib, 286);
            else if (in)
                LibraryViewSettings::zoomInThumbnails(*lib);
            else
                LibraryViewSettings::zoomOutThumbnails(*lib);
        } else if (mode == ViewMode::list) {
            if (a == u"zoomDefaultThumbnails:")
                LibraryViewSettings::setListSize(*lib, ListSize::small);
            else if (in)
                LibraryViewSettings::stepUpListSize(*lib);
            else
                LibraryViewSettings::stepDownListSize(*lib);
        }
    } else if (a == u"toggleTileDetail:") {
        // ok separates a real number, zero included, from a value that does not convert, for which
        // toLongLong also returns 0.
        bool ok = false;
        const qlonglong value = item.representedObject.toLongLong(&ok);
        if (ok)
            LibraryViewSettings::toggleTileDetail(*lib, TileDetails(value));
    } else if (a == u"setTileTextSize:") {
        if (const std::optional<TileTextSize> size = TileTextSize::fromRawValue(raw))
            LibraryViewSettings::setTileTextSize(*lib, *size);
    } else if (a == u"toggleCatalogOnlyIcon:")
        LibraryViewSettings::toggleCatalogOnlyIcon(*lib);
    else if (a == u"toggleClockBadge:")
        LibraryViewSettings::toggleClockBadge(*lib);
    else if (a == u"setRatingFromMenu:") {
        // Asked again because validateMenuItem does not itself consult the catalog's readiness for
        // edits, while canRateFromKeys does.
        if (canRateFromKeys())
            lib->setRating(item.tag, selection);
    } else if (a == u"moveSelectionToTop:" || a == u"moveSelectionToBottom:") {
        const bool top = a == u"moveSelectionToTop:";
        if (canMoveSelection(top))
            lib->moveSelectedToEdge(top);
    } else if (a == u"rotateClockwise:" || a == u"rotateCounterClockwise:") {
        lib->rotate(selection, a == u"rotateClockwise:");
        m_notices->noteCatalogOnlyRotation(selection);
    } else if (a == u"setGPSDataChoice:") {
        if (const std::optional<GPSTrustChoice> choice = GPSTrustChoices::fromRawValue(raw))
            lib->setGPSTrust(selection, *choice);
    } else if (a == u"showAllItems:")
        LibraryFilter::showAll(*lib);
    else if (a == u"showHiddenItems:")
        LibraryFilter::showHidden(*lib);
    else if (a == u"showSelectedItems:")
        LibraryFilter::showSelected(*lib);
    else if (a == u"hideSelectedItems:")
        LibraryFilter::hideSelected(*lib);
    else if (a == u"showFind:")
        lib->openFind();
    else if (a == u"hideFind:")
        hideFind();
    else if (a == u"togglePlaySelectedVideo:") {
        MediaView* media = window() ? window()->findChild<MediaView*>() : nullptr;
        // The media view plays its own focused item. In the other modes playback belongs to the
        // library and needs exactly the one video that singleSelectedVideoID finds.
        if (lib->viewMode.get() == ViewMode::media && media)
            media->focusedView()->togglePlayPause();
        else if (const std::optional<QUuid> id = WindowCommandsFacts::singleSelectedVideoID(*lib))
            lib->toggleGridPlaying(*id);
    } else if (a == u"togglePlayVideoOnSelect:") {
        UserDefaults& defaults = UserDefaults::shared();
        const QString key = QStringLiteral("VT.grid.playVideoOnSelect");
        const bool on = !defaults.boolValue(key);
        defaults.set(key, PlistValue(on));
        // Turning the setting on also starts the selected video, if it can play. Turning it off
        // only stores the setting and does not stop a video already playing.
        if (const std::optional<QUuid> id = WindowCommandsFacts::singleSelectedVideoID(*lib);
            on && id && lib->videoCanPlay(*id))
            lib->gridPlayingID.set(*id);
    } else if (a == u"chooseFolder:")
        m_add->chooseFolder();
    else if (a == u"finishAdding:")
        m_add->finishAdding();
    else if (a == u"showFilesNotYetAdded:")
        m_add->showFilesNotYetAdded();
    else if (a == u"showFilesNotAdded:")
        m_add->showFilesNotAdded();
    else if (a == u"embedLabelsToFiles:")
        m_embed->embedSelected();
    else if (a == u"rebuildItem:")
        m_rebuild->rebuildSelected();
    else if (a == u"readChangesFromFiles:")
        m_rebuild->readChangesFromFiles();
    else if (a == u"renameSelected:")
        m_rename->renameSelected();
}

// The returned text says what the key did, or why it did nothing; nullopt means the key was not
// taken. Texts beginning with "nothing" still count as taken.
std::optional<QString> CatalogWindowController::handleKeyFromMap(const QKeyEvent& event)
{
    CatalogWindow* win = window();
    ImageLibrary* lib = library();
    if (!win || !lib)
        return std::nullopt;
    const int key = event.key();
    // A running show takes the map's previous, next and pause keys.
    if (slideshow && slideshow->show().isRunning.get()
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        SlideshowController& show = slideshow->show();
        if (key == Qt::Key_Left || key == Qt::Key_Up) {
            show.prev(0);
            return QStringLiteral("slideshow: previous");
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            show.next(0);
            return QStringLiteral("slideshow: next");
        }
        if (key == Qt::Key_Space) {
            show.setPaused(!show.isPaused.get());
            // Read again after setPaused, so the text reports the state the show is really in.
            return show.isPaused.get() ? QStringLiteral("slideshow: paused")
                                       : QStringLiteral("slideshow: playing");
        }
    }
    const bool arrow
        = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    // Checked before the key is sent on, so an arrow pressed in the map can neither act behind a
    // dialog nor move the cursor in a text being edited.
    const WindowState s = state();
    if (s.blocking())
        return QStringLiteral("nothing (a dialog is open in the catalog window)");
    if (s.textEditing)
        return QStringLiteral("nothing (text is being edited in the catalog window)");
    QWidget* view = TabCycle::stops(win).item;
    if (!view || !view->isVisible())
        return QStringLiteral("nothing (the view is not ready)");
    const ViewMode mode = lib->viewMode.get();
    const QString name = mode == ViewMode::list ? QStringLiteral("List View")
        : mode == ViewMode::media               ? QStringLiteral("single photo")
                                                : QStringLiteral("grid");
    // This has to be a copy: the view changes the selection while it handles the key, and a
    // reference would then always equal the later value. sendEvent returns only after the event is
    // delivered, so the comparison can follow at once.
    const ImageLibrary::IDSet before = lib->selectedIDs.get();
    // A fresh event is built because the one received is const and Qt marks an event accepted or
    // ignored during delivery.
    QKeyEvent copy(
        event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(), event.count());
    QCoreApplication::sendEvent(view, &copy);
    const ImageLibrary::IDSet& after = lib->selectedIDs.get();
    if (after == before)
        return name + QStringLiteral(": no move (at the end)");
    // One selected item is reported by its file name, such as "grid: a.jpg" for a path ending in
    // /a.jpg. Several give a count, such as "grid: 3 selected", as does a single ID that is not
    // found among the assets.
    if (after.size() == 1) {
        const QUuid id = *after.cbegin();
        for (const ImageAsset& asset : lib->assets.get()) {
            if (asset.id() == id)
                return name + QStringLiteral(": ") + QFileInfo(asset.path()).fileName();
        }
    }
    return name + QStringLiteral(": %1 selected").arg(after.size());
}

void CatalogWindowController::endTextEditForMap()
{
    CatalogWindow* win = window();
    if (!win || !state().textEditing)
        return;
    // Focus goes to the item view first. If a text widget still holds it afterwards, it is cleared
    // outright, so the edit ends either way.
    TabCycle::returnToItemView(win);
    QWidget* focus = win->focusWidget();
    if (focus && isTextWidget(focus))
        focus->clearFocus();
}

// Builds the menu for the selection of this moment, which decides the check mark and whether the
// entries are enabled. The menu belongs to the given parent.
QMenu* CatalogWindowController::makeGPSDataMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("GPS Data"), parent);
    ImageLibrary* lib = library();
    const ImageLibrary::IDSet selection = lib ? lib->selectedIDs.get() : ImageLibrary::IDSet();
    const bool enabled = lib && !selection.isEmpty() && !slideshowRunning;
    const std::optional<GPSTrustChoice> current = lib ? lib->gpsTrustMenuState(selection) : std::nullopt;
    const QList<QPair<GPSTrustChoice, QString>> titles { { GPSTrustChoice::trust, QStringLiteral("Trust") },
        { GPSTrustChoice::dontTrust, QString::fromUtf8("Don\u2019t Trust") },
        { GPSTrustChoice::follow, QStringLiteral("Follow Device Setting") } };
    for (const auto& [choice, title] : titles) {
        QAction* action = menu->addAction(title);
        action->setData(GPSTrustChoices::rawValue(choice));
        const bool chosen = current.has_value() && *current == choice;
        // Only the current choice is made checkable, so the others show no empty check box. When
        // gpsTrustMenuState gives no value, no entry is checked.
        action->setCheckable(chosen);
        action->setChecked(chosen);
        action->setEnabled(enabled);
        QPointer<CatalogWindowController> self(this);
        connect(action, &QAction::triggered, this, [self, choice = choice] {
            if (!self)
                return;
            // Goes through perform like any other command: it is validated again and applies to
            // the selection at the time of the click, not the one the menu was built for.
            MenuItemState item { QStringLiteral("setGPSDataChoice:") };
            item.representedObject = GPSTrustChoices::rawValue(choice);
            self->perform(item);
        });
    }
    menu->menuAction()->setEnabled(enabled);
    return menu;
}

// --- Fit

void CatalogWindowController::fitMayHaveChanged()
{
    m_fitDebounce.start(delays.fitCheck);
}

void CatalogWindowController::checkFit()
{
    ImageLibrary* lib = library();
    CatalogWindow* win = window();
    if (!lib || !win)
        return;
    const WindowFit::Parts needs = WindowFit::partsOf(lib->documentID);
    const QRect frame = win->frameGeometry();
    // The width of the window's side borders, needed because the fit works with the outer frame
    // while Qt sizes the inside. A frame 1016 wide around an inside of 1000 gives 16.
    const int chrome = frame.width() - win->width();
    std::optional<std::pair<double, double>> visible;
    if (QScreen* screen = win->screen()) {
        const QRect area = screen->availableGeometry();
        // The right edge is left plus width because QRect::right() is one less: an area from 0
        // with width 1920 ends at 1920 here, where right() says 1919.
        visible = std::make_pair(double(area.left()), double(area.left() + area.width()));
    }
    const WindowFitCheck::Fit fit = WindowFitCheck::check(
        needs, win->width(), win->minimumWidth(), { double(frame.x()), double(frame.width()) }, visible);
    // Set before the geometry, because Qt holds setGeometry to the minimum width and an old,
    // larger minimum would keep the window from narrowing. It is applied even when the frame need
    // not change.
    win->setMinimumWidth(int(fit.minimumWidth));
    if (!fit.frame)
        return;
    // Converts the outer frame back to inside terms. With the frame at x 100, the inside at 108
    // and chrome 16, a wanted frame at 50 with width 1216 becomes an inside at 58 with width 1200.
    // The vertical position and height are kept.
    win->setGeometry(int(fit.frame->x) + (win->geometry().x() - frame.x()), win->geometry().y(),
        int(fit.frame->width) - chrome, win->height());
}

void CatalogWindowController::windowResized()
{
    // A hidden window has no view to scroll, so only the fit check is scheduled for it. While the
    // user drags an edge, each call restarts the timer and the selection is brought into view once
    // the size has settled.
    if (window() && window()->isVisible())
        m_resizeSettle.start(delays.resizeSettle);
    fitMayHaveChanged();
}

} // namespace vt
