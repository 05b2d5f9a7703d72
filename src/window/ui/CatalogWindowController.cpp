#include "window/ui/CatalogWindowController.h"

#include "adding/AddWords.h"
#include "adding/UnfinishedAdd.h"
#include "app/BusyWords.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/CommandRouter.h"
#include "app/ui/SharpenWords.h"
#include "catalog/Catalog.h"
#include "edits/InputSafetyWords.h"
#include "edits/UndoRunner.h"
#include "filestate/AccessRefusal.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/RefusalText.h"
#include "library/GPSTrustChoice.h"
#include "library/ImageLibrary.h"
#include "library/InputSafety.h"
#include "library/RebuildWords.h"
#include "library/SortField.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "metadata/AddingPrefs.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "window/FileListContent.h"
#include "window/FileManagerReveal.h"
#include "window/VolumeEvents.h"
#include "window/WindowCommandsFacts.h"
#include "window/WindowFitCheck.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/WindowAlerts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QThreadPool>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

namespace vt {

namespace {

// How often the application became active, and whether the window that last
// gave up the keyboard was a catalog window.
struct FocusTrail {
    int activations = 0;
    std::optional<bool> lastResignedWasCatalog;

    static FocusTrail& shared()
    {
        static FocusTrail* trail = [] {
            auto* made = new FocusTrail;
            QObject::connect(
                qApp, &QGuiApplication::applicationStateChanged, qApp, [made](Qt::ApplicationState s) {
                    if (s == Qt::ApplicationActive)
                        ++made->activations;
                });
            auto previous = std::make_shared<QPointer<QWindow>>();
            QObject::connect(
                qApp, &QGuiApplication::focusWindowChanged, qApp, [made, previous](QWindow* now) {
                    if (*previous && *previous != now) {
                        QWidget* widget = nullptr;
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (top->windowHandle() == *previous)
                                widget = top;
                        made->lastResignedWasCatalog = qobject_cast<CatalogWindow*>(widget) != nullptr;
                    }
                    *previous = now;
                });
            return made;
        }();
        return *trail;
    }
};

bool isTextWidget(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

const QString kUndo = QStringLiteral("undoLastAction:");

} // namespace

CatalogWindowController::Hooks& CatalogWindowController::hooks()
{
    static Hooks installed;
    return installed;
}

QSet<QString>& CatalogWindowController::notYetBuilt()
{
    // The map window, the find bar, the Trash, renaming on disk and Locate
    // Missing arrive with their own parts.
    static QSet<QString> actions { QStringLiteral("toggleMapWindow:"), QStringLiteral("toggleMapLoupe:"),
        QStringLiteral("resetLoupePosition:"), QStringLiteral("toggleLoupeZoomPanel:"),
        QStringLiteral("resetLoupePanelPosition:"), QStringLiteral("toggleLoupePanelCollapsed:"),
        QStringLiteral("setMapStyle:"), QStringLiteral("showFind:"), QStringLiteral("hideFind:"),
        QStringLiteral("moveToTrash:"), QStringLiteral("renameSelected:"),
        QStringLiteral("relocateSelected:") };
    return actions;
}

CatalogWindowController::CatalogWindowController(Catalog& catalog, CatalogWindow& window)
    : QObject(&window)
    , m_catalog(&catalog)
    , m_window(&window)
{
    FocusTrail::shared();
    m_focusDebounce.setSingleShot(true);
    connect(&m_focusDebounce, &QTimer::timeout, this, [this] {
        if (auto work = std::exchange(m_focusWork, {}))
            work();
    });
    m_fitDebounce.setSingleShot(true);
    connect(&m_fitDebounce, &QTimer::timeout, this, &CatalogWindowController::checkFit);
    m_resizeSettle.setSingleShot(true);
    connect(&m_resizeSettle, &QTimer::timeout, this, [this] {
        if (ImageLibrary* lib = library())
            lib->keepSelectionInView();
    });
    NotificationCenter::shared().observe(WindowFit::changed(), this, [this](const Notification& n) {
        const QVariant object = n.userInfo.value(WindowFit::documentIDKey());
        // Another catalog's content is not this window's.
        if (object.canConvert<QUuid>() && library() && object.value<QUuid>() != library()->documentID)
            return;
        fitMayHaveChanged();
    });
    checkFiles = [](ImageLibrary& library, const std::optional<QSet<QUuid>>& only) {
        if (!ImageLibrary::hooks().checkMissingFiles)
            return;
        QSet<QUuid> ids;
        if (only)
            ids = *only;
        else
            for (const ImageAsset& asset : library.assets.get())
                ids.insert(asset.id());
        ImageLibrary::hooks().checkMissingFiles(library, ids);
    };
    VolumeEvents& volumes = VolumeEvents::shared();
    connect(&volumes, &VolumeEvents::mounted, this,
        [this](const QString& point, const QString& name) { volumeChanged(point, name, true); });
    connect(&volumes, &VolumeEvents::unmounted, this,
        [this](const QString& point, const QString& name) { volumeChanged(point, name, false); });
    connect(&volumes, &VolumeEvents::wokeUp, this, &CatalogWindowController::machineWoke);
    NotificationCenter::shared().observe(
        QStringLiteral("VTDriveAnswerChanged"), this, [this](const Notification& n) {
            const QVariant ok
                = n.userInfo.value(QStringLiteral("answers"), n.userInfo.value(QStringLiteral("ok")));
            driveAnswerChanged(n.userInfo.value(QStringLiteral("root")).toString(),
                ok.isValid() ? std::optional<bool>(ok.toBool()) : std::nullopt);
        });
    NotificationCenter::shared().observe(
        QStringLiteral("VT.outsideChanges"), this, [this](const Notification& n) {
            if (!library() || n.sender != library())
                return;
            const QVariantMap& u = n.userInfo;
            WindowWords::OutsideCounts counts;
            counts.renamed = u.value(QStringLiteral("renamed")).toInt();
            counts.moved = u.value(QStringLiteral("moved")).toInt();
            counts.trashed = u.value(QStringLiteral("trashed")).toInt();
            counts.replaced = u.value(QStringLiteral("replaced")).toInt();
            counts.deleted = u.value(QStringLiteral("deleted")).toInt();
            counts.putBack = u.value(QStringLiteral("putBack")).toInt();
            counts.changedByApp = u.value(QStringLiteral("changedByApp")).toInt();
            outsideChangesArrived(counts);
        });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            showOutsideAlertIfPossible();
    });
    subscribe(catalog.library());
}

CatalogWindowController::~CatalogWindowController() = default;

Catalog* CatalogWindowController::catalog() const
{
    return m_catalog.data();
}

ImageLibrary* CatalogWindowController::library() const
{
    return m_catalog ? &m_catalog->library() : nullptr;
}

CatalogWindow* CatalogWindowController::window() const
{
    return m_window.data();
}

void CatalogWindowController::beep() const
{
    if (ImageLibrary::hooks().beep)
        ImageLibrary::hooks().beep();
    else
        QApplication::beep();
}

void CatalogWindowController::flash(const QString& text) const
{
    if (ImageLibrary* lib = library())
        lib->flashStatus(text, std::nullopt);
}

QString CatalogWindowController::catalogName() const
{
    return WindowWords::catalogName(m_catalog ? m_catalog->displayName() : QString());
}

QWidget* CatalogWindowController::sheetWindow() const
{
    return m_window.data();
}

void CatalogWindowController::subscribe(ImageLibrary& library)
{
    QPointer<CatalogWindowController> self(this);
    // Values are told before they are stored: each notice runs a turn later.
    m_subscriptions.push_back(
        library.skippedAlert.subscribe([self](const QList<MediaFormats::Skipped>& skipped) {
            if (skipped.isEmpty())
                return;
            QList<QPair<QString, QString>> rows;
            for (const MediaFormats::Skipped& s : skipped)
                rows << qMakePair(s.url, s.type);
            MainDelivery::post([self, rows] {
                if (self)
                    self->presentFilesNotAddedAlert(rows);
            });
        }));
    // Each new count of the sharpening pass asks for the ready alert once.
    m_subscriptions.push_back(
        library.sharpenAlertDue.subscribeWillSet([self](const int& now, const int& before) {
            if (now == before)
                return;
            MainDelivery::post([self] {
                if (self)
                    SharpenWords::present();
            });
        }));
    m_subscriptions.push_back(library.accessAlert.subscribe([self](const auto& alert) {
        if (!alert)
            return;
        MainDelivery::post([self] {
            if (self)
                self->presentAccessNotice();
        });
    }));
}

// --- Validation and dispatch

WindowState CatalogWindowController::state() const
{
    WindowState s;
    s.hasWindow = m_window != nullptr;
    s.library = library();
    s.slideshowRunning = slideshowRunning;
    if (m_window) {
        QWidget* key = CommandRouter::keyWindow();
        s.isKeyWindow = key ? key == m_window : m_window->isActiveWindow();
        s.sheetAttached = WindowAlerts::hasSheet(m_window);
        QWidget* focus = m_window->focusWidget();
        s.textEditing = focus && isTextWidget(focus) && focus->hasFocus();
        const auto* tree = qobject_cast<const QTreeView*>(focus);
        s.outlineFocus = tree && tree->rootIsDecorated() && tree->hasFocus();
    }
    QWidget* modal = QApplication::activeModalWidget();
    s.appModal = modal && modal->windowModality() == Qt::ApplicationModal;
    return s;
}

bool CatalogWindowController::answers(const QString& action) const
{
    return MenuValidation::windowActions().contains(action);
}

bool CatalogWindowController::validateMenuItem(MenuItemState& item)
{
    const bool decided = MenuValidation::decide(item, state(), UserDefaults::shared());
    if (notYetBuilt().contains(item.action)
        || (item.action == u"embedLabelsToFiles:" && !hooks().embedPendingLabels)
        || (item.action == u"renameSelected:" && (!hooks().renameFile || !hooks().beginRename)))
        item.enabled = false;
    return decided && item.enabled;
}

bool CatalogWindowController::canMoveSelection(bool toTop) const
{
    return MenuValidation::canMoveSelection(state(), toTop);
}

bool CatalogWindowController::canRateFromKeys() const
{
    return MenuValidation::canRateFromKeys(state()) && m_catalog && m_catalog->isReadyForEdits();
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
    if (!canSwitchView(by))
        return false;
    const QList<ViewMode>& order = WindowCommandsFacts::viewOrder();
    show(order.at(WindowCommandsFacts::viewIndex(library()->viewMode.get()) + by));
    return true;
}

void CatalogWindowController::show(ViewMode mode)
{
    ImageLibrary* lib = library();
    if (!lib || !canShowView() || lib->viewMode.get() == mode)
        return;
    if (mode == ViewMode::media) {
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
    lib->findOpen.set(false);
    lib->keepSelectionInView();
    if (m_window && m_window->centralWidget())
        m_window->centralWidget()->setFocus();
}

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
    MenuItemState checked = item;
    if (!validateMenuItem(checked))
        return;
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const QString& a = item.action;
    const ImageLibrary::IDSet selection = lib->selectedIDs.get();
    const QString raw = item.representedObject.typeId() == QMetaType::QString
        ? item.representedObject.toString()
        : QString();

    if (a == u"undoLastAction:")
        UndoRunner::performUndo(*lib);
    else if (a == u"redoLastAction:")
        UndoRunner::performRedo(*lib);
    else if (a == u"selectAll:") {
        if (lib->viewMode.get() != ViewMode::media)
            lib->selectAll();
    } else if (a == u"deselectAllItems:")
        lib->deselectAll();
    else if (a == u"removeFromGrid:")
        lib->removeSelected();
    else if (a == u"copy:" || a == u"copySelectedFiles:")
        copySelectedFiles();
    else if (a == u"revealSelectedInFileManager:")
        revealSelected();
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
        if (lib->sortField->has_value())
            lib->setSortAscending(!lib->sortAscending.get());
    } else if (a == u"sortAgain:") {
        if (const std::optional<SortField> field = lib->lastSortField.get())
            lib->setSort(*field, lib->lastSortAscending.get());
    } else if (a == u"zoomInThumbnails:" || a == u"zoomOutThumbnails:" || a == u"zoomDefaultThumbnails:") {
        const ViewMode mode = lib->viewMode.get();
        const bool in = a == u"zoomInThumbnails:";
        if (mode == ViewMode::thumbnails) {
            if (a == u"zoomDefaultThumbnails:")
                lib->setThumbnailSize(286);
            else if (in)
                lib->zoomInThumbnails();
            else
                lib->zoomOutThumbnails();
        } else if (mode == ViewMode::list) {
            if (a == u"zoomDefaultThumbnails:")
                lib->setListSize(ListSize::small);
            else if (in)
                lib->stepUpListSize();
            else
                lib->stepDownListSize();
        }
    } else if (a == u"toggleTileDetail:") {
        bool ok = false;
        const qlonglong value = item.representedObject.toLongLong(&ok);
        if (ok)
            lib->toggleTileDetail(TileDetails(value));
    } else if (a == u"setTileTextSize:") {
        if (const std::optional<TileTextSize> size = TileTextSize::fromRawValue(raw))
            lib->setTileTextSize(*size);
    } else if (a == u"toggleCatalogOnlyIcon:")
        lib->toggleCatalogOnlyIcon();
    else if (a == u"toggleClockBadge:")
        lib->toggleClockBadge();
    else if (a == u"setRatingFromMenu:") {
        if (canRateFromKeys())
            lib->setRating(item.tag, selection);
    } else if (a == u"moveSelectionToTop:" || a == u"moveSelectionToBottom:") {
        const bool top = a == u"moveSelectionToTop:";
        if (canMoveSelection(top))
            lib->moveSelectedToEdge(top);
    } else if (a == u"rotateClockwise:" || a == u"rotateCounterClockwise:") {
        lib->rotate(selection, a == u"rotateClockwise:");
        noteCatalogOnlyRotation(selection);
    } else if (a == u"setGPSDataChoice:") {
        if (const std::optional<GPSTrustChoice> choice = GPSTrustChoices::fromRawValue(raw))
            lib->setGPSTrust(selection, *choice);
    } else if (a == u"showAllItems:")
        lib->filterShowAll();
    else if (a == u"showHiddenItems:")
        lib->filterShowHidden();
    else if (a == u"showSelectedItems:")
        lib->filterShowSelected();
    else if (a == u"hideSelectedItems:")
        lib->filterHideSelected();
    else if (a == u"showFind:")
        lib->openFind();
    else if (a == u"hideFind:")
        hideFind();
    else if (a == u"togglePlaySelectedVideo:") {
        if (const std::optional<QUuid> id = WindowCommandsFacts::singleSelectedVideoID(*lib))
            lib->toggleGridPlaying(*id);
    } else if (a == u"togglePlayVideoOnSelect:") {
        UserDefaults& defaults = UserDefaults::shared();
        const QString key = QStringLiteral("VT.grid.playVideoOnSelect");
        const bool on = !defaults.boolValue(key);
        defaults.set(key, PlistValue(on));
        if (const std::optional<QUuid> id = WindowCommandsFacts::singleSelectedVideoID(*lib);
            on && id && lib->videoCanPlay(*id))
            lib->gridPlayingID.set(*id);
    } else if (a == u"chooseFolder:")
        chooseFolder();
    else if (a == u"finishAdding:")
        finishAdding();
    else if (a == u"showFilesNotYetAdded:")
        showFilesNotYetAdded();
    else if (a == u"showFilesNotAdded:")
        showFilesNotAdded();
    else if (a == u"embedLabelsToFiles:")
        embedSelected();
    else if (a == u"rebuildItem:")
        rebuildSelected();
    else if (a == u"readChangesFromFiles:")
        readChangesFromFiles();
    else if (a == u"renameSelected:")
        renameSelected();
}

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
        action->setCheckable(current == choice);
        action->setChecked(current == choice);
        action->setEnabled(enabled);
        QPointer<CatalogWindowController> self(this);
        connect(action, &QAction::triggered, this, [self, choice = choice] {
            if (!self)
                return;
            MenuItemState item { QStringLiteral("setGPSDataChoice:") };
            item.representedObject = GPSTrustChoices::rawValue(choice);
            self->perform(item);
        });
    }
    menu->menuAction()->setEnabled(enabled);
    return menu;
}

// --- Rename

void CatalogWindowController::renameSelected()
{
    ImageLibrary* lib = library();
    if (!lib || lib->selectedIDs->size() != 1 || !hooks().beginRename || !m_window)
        return;
    const QUuid id = *lib->selectedIDs->cbegin();
    QPointer<CatalogWindow> window(m_window);
    QTimer::singleShot(0, this, [window, id] {
        if (window && hooks().beginRename)
            hooks().beginRename(*window, id);
    });
}

bool CatalogWindowController::confirmAndPerformRename(const QUuid& id, const QString& typedName)
{
    ImageLibrary* lib = library();
    if (!lib)
        return false;
    const auto& items = lib->assets.get();
    const auto item = std::find_if(
        items.cbegin(), items.cend(), [&](const ImageAsset& asset) { return asset.id() == id; });
    if (item == items.cend())
        return false;
    const QString oldName = QFileInfo(item->path()).fileName();
    const QString trimmed = typedName.trimmed();
    if (trimmed.isEmpty() || trimmed == oldName)
        return false;
    // The file-name rules first: no "/", no name of a folder above, no hidden name.
    const InputSafety::NameCheck check = InputSafety::checkName(trimmed);
    if (!check.isValid()) {
        WindowAlerts::Alert alert;
        alert.message = WindowWords::couldNotRename(oldName);
        alert.informative = InputSafetyWords::refusal(check.refusal);
        WindowAlerts::askModal(alert);
        return false;
    }
    QString name = check.name;
    if (name == oldName)
        return false;
    const QString warningKey = QStringLiteral("RenameFileWarningSuppressed");
    if (!UserDefaults::shared().boolValue(warningKey)) {
        WindowAlerts::Alert alert;
        alert.message = QStringLiteral("Rename the file on disk?");
        alert.informative = QStringLiteral("This renames the original file, not just the catalog entry.");
        alert.buttons = { QStringLiteral("Rename"), QStringLiteral("Cancel") };
        alert.escapeIndex = 1;
        alert.suppression = RefusalNotice::boxTitle;
        const WindowAlerts::Answer answer = WindowAlerts::askModal(alert);
        if (answer.index != 0)
            return false;
        if (answer.suppress)
            UserDefaults::shared().set(warningKey, PlistValue(true));
    }
    const QString oldExtension = QFileInfo(oldName).suffix();
    const QString newExtension = QFileInfo(name).suffix();
    if (oldExtension.toLower() != newExtension.toLower()) {
        const WindowWords::ExtensionQuestion question
            = WindowWords::extensionQuestion(oldExtension, newExtension);
        WindowAlerts::Alert alert;
        alert.message = question.message;
        alert.informative = WindowWords::extensionInformative;
        alert.buttons = { question.keepButton, question.changeButton };
        alert.escapeIndex = 0;
        if (WindowAlerts::askModal(alert).index != 1) {
            // Keep the old extension.
            const QString base
                = newExtension.isEmpty() ? name : name.left(name.size() - newExtension.size() - 1);
            name = oldExtension.isEmpty() ? base : base + u'.' + oldExtension;
            if (name == oldName)
                return false;
        }
    }
    return performRename(id, name);
}

bool CatalogWindowController::performRename(const QUuid& id, const QString& newName)
{
    ImageLibrary* lib = library();
    if (!lib || !hooks().renameFile)
        return false;
    QString oldName = newName;
    for (const ImageAsset& asset : lib->assets.get())
        if (asset.id() == id)
            oldName = QFileInfo(asset.path()).fileName();
    auto answered = std::make_shared<std::optional<bool>>();
    QPointer<CatalogWindowController> self(this);
    hooks().renameFile(*lib, id, newName, [self, answered, oldName](RenameOutcome outcome) {
        if (self)
            *answered = self->renameOutcome(outcome, oldName);
    });
    return answered->value_or(true);
}

bool CatalogWindowController::renameOutcome(const RenameOutcome& outcome, const QString& oldName)
{
    if (outcome.kind == RenameResult::renamed)
        return true;
    if (outcome.kind == RenameResult::unchanged)
        return false;
    WindowAlerts::Alert alert;
    alert.message = WindowWords::couldNotRename(oldName);
    alert.informative
        = outcome.kind == RenameResult::collision ? WindowWords::nameTaken(outcome.text) : outcome.text;
    alert.buttons
        = { outcome.kind == RenameResult::failed ? QStringLiteral("Continue") : QStringLiteral("OK") };
    WindowAlerts::askModal(alert);
    return false;
}

// --- Rotation

void CatalogWindowController::noteCatalogOnlyRotation(const QSet<QUuid>& ids)
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    static bool shownThisSession = false;
    int count = 0;
    for (const ImageAsset& asset : lib->assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        const QString ext = asset.fileExtension().toLower();
        if (!MediaFormats::embeddableExtensions().contains(ext)
            || !ImageLibrary::orientationWritableExtensions().contains(ext))
            ++count;
    }
    const QString key = QStringLiteral("VT.suppressRotationCatalogOnlyNotice");
    if (count == 0 || shownThisSession || UserDefaults::shared().boolValue(key))
        return;
    shownThisSession = true;
    const WindowWords::Texts texts = WindowWords::catalogOnlyRotation(count);
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.suppression = RefusalNotice::boxTitle;
    WindowAlerts::ask(alert, [key](const WindowAlerts::Answer& answer) {
        if (answer.suppress)
            UserDefaults::shared().set(key, PlistValue(true));
    });
}

// --- Files

void CatalogWindowController::copySelectedFiles()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const QStringList paths = WindowCommandsFacts::presentSelectedURLs(*lib, DriveStatus::shared());
    if (paths.isEmpty())
        return;
    QPointer<CatalogWindowController> self(this);
    QThreadPool::globalInstance()->start([self, paths] {
        QList<QUrl> urls;
        for (const QString& path : paths)
            if (QFileInfo::exists(path))
                urls << QUrl::fromLocalFile(path);
        MainDelivery::post([self, urls] {
            if (!self || urls.isEmpty())
                return;
            auto* data = new QMimeData;
            data->setUrls(urls);
            QGuiApplication::clipboard()->setMimeData(data);
        });
    });
}

void CatalogWindowController::revealSelected()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    QList<QPair<QUuid, QString>> selected;
    for (const ImageAsset& asset : lib->assets.get())
        if (lib->selectedIDs->contains(asset.id()))
            selected << qMakePair(asset.id(), asset.path());
    if (selected.isEmpty())
        return;
    QPointer<CatalogWindowController> self(this);
    QThreadPool::globalInstance()->start([self, selected] {
        QSet<QUuid> absent;
        for (const auto& [id, path] : selected)
            if (DriveStatus::shared().isKnownUnreachable(path) || !QFileInfo::exists(path))
                absent.insert(id);
        MainDelivery::post([self, selected, absent] {
            if (!self)
                return;
            QStringList present;
            for (const auto& [id, path] : selected)
                if (!absent.contains(id))
                    present << path;
            if (!present.isEmpty() && !FileManagerReveal::show(present))
                self->flash(WindowWords::cannotShowFolder);
            if (absent.isEmpty() || !self->library())
                return;
            WindowAlerts::Alert alert;
            alert.window = self->sheetWindow();
            alert.message = WindowWords::notLocatedMessage(selected.size(), absent.size());
            alert.informative = WindowWords::notLocatedInformative(absent.size());
            alert.buttons = { QStringLiteral("OK"), WindowWords::selectMissingButton };
            alert.escapeIndex = 0;
            WindowAlerts::ask(alert, [self, absent](const WindowAlerts::Answer& answer) {
                if (answer.index == 1 && self && self->library())
                    self->library()->selectRevealing(absent);
            });
        });
    });
}

// --- Adding

void CatalogWindowController::chooseFolder()
{
    if (!m_catalog)
        return;
    // A new, untouched catalog is filled here; any other opens a new window.
    const bool here = m_catalog->isUntouchedUntitled() && m_catalog->library().assets->isEmpty()
        && !m_catalog->library().hasChosenFolder;
    const std::optional<QString> folder = CatalogWindow::folderPicker()(m_window);
    if (!folder || !m_catalog)
        return;
    Catalog* target = m_catalog;
    if (!here) {
        CatalogDocumentController* controller = CatalogDocumentController::shared();
        target = controller ? controller->openUntitledDocumentAndDisplay(true) : nullptr;
        if (!target) {
            beep();
            return;
        }
        controller->bringToFront(*target);
    }
    const QString title = QFileInfo(*folder).fileName();
    target->library().load({ *folder }, {}, title.isEmpty() ? *folder : title);
}

void CatalogWindowController::finishAdding()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const std::optional<UnfinishedAdd>& record = lib->unfinishedAdd.get();
    if (!record || record->pending().isEmpty() || lib->isScanning.get()) {
        beep();
        return;
    }
    UnfinishedAdd copy = *record;
    copy.added = lib->addedSoFar(copy);
    const WindowWords::Texts texts
        = WindowWords::finishAddingQuestion(catalogName(), BusyWords::addCount(copy.added, copy.total));
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.buttons
        = { WindowWords::finishAddingButton, WindowWords::notNowButton, WindowWords::dontAddRestButton };
    alert.escapeIndex = 1;
    QPointer<CatalogWindowController> self(this);
    WindowAlerts::ask(alert, [self](const WindowAlerts::Answer& answer) {
        if (!self || !self->library())
            return;
        if (answer.index == 0)
            self->resumeAdding();
        else if (answer.index == 2)
            self->library()->setRecord(std::nullopt);
    });
}

void CatalogWindowController::resumeAdding()
{
    ImageLibrary* lib = library();
    if (!lib || !lib->unfinishedAdd.get())
        return;
    const UnfinishedAdd record = *lib->unfinishedAdd.get();
    QPointer<CatalogWindowController> self(this);
    QThreadPool::globalInstance()->start([self, record] {
        QList<Resolved> pairs;
        for (const UnfinishedAdd::Found& found : record.resolved())
            pairs << Resolved { found.source.path, found.source.isFolder, found.path };
        const QList<UnfinishedAdd::Source> pending = record.pending();
        MainDelivery::post([self, pairs, pending] {
            if (!self || !self->library())
                return;
            const std::optional<UnfinishedAdd>& now = self->library()->unfinishedAdd.get();
            // The record changed meanwhile: the answer no longer fits it.
            if (!now || now->pending() != pending)
                return;
            self->resumeAdding(pairs);
        });
    });
}

void CatalogWindowController::resumeAdding(const QList<Resolved>& pairs)
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const auto missing = std::find_if(
        pairs.cbegin(), pairs.cend(), [](const Resolved& pair) { return !pair.found.has_value(); });
    if (missing != pairs.cend()) {
        const Resolved source = *missing;
        const WindowWords::Texts texts = WindowWords::sourceNotFound(source.path, source.isFolder);
        WindowAlerts::Alert alert;
        alert.window = sheetWindow();
        alert.style = WindowAlerts::Style::warning;
        alert.message = texts.message;
        alert.informative = texts.informative;
        alert.buttons
            = { QString::fromUtf8("Locate\u2026"), QStringLiteral("Skip"), QStringLiteral("Cancel") };
        alert.escapeIndex = 2;
        QPointer<CatalogWindowController> self(this);
        WindowAlerts::ask(alert, [self, source](const WindowAlerts::Answer& answer) {
            if (!self || !self->library())
                return;
            if (answer.index == 0) {
                QFileDialog dialog(nullptr, WindowWords::locatePanelMessage(source.path));
                dialog.setFileMode(source.isFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
                if (source.isFolder)
                    dialog.setOption(QFileDialog::ShowDirsOnly, true);
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || !self
                    || !self->library())
                    return;
                self->library()->relocateUnfinishedSource(source.path, dialog.selectedFiles().first());
            } else if (answer.index == 1) {
                self->library()->dropUnfinishedSource(source.path);
            } else {
                return;
            }
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->resumeAdding();
            });
        });
        return;
    }
    QStringList folders;
    QStringList files;
    for (const Resolved& pair : pairs)
        (pair.isFolder ? folders : files) << *pair.found;
    lib->finishAdding(folders, files);
}

void CatalogWindowController::showFilesNotYetAdded()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    const std::optional<UnfinishedAdd>& record = lib->unfinishedAdd.get();
    if (!record || record->pending().isEmpty()) {
        beep();
        return;
    }
    QSet<QString> catalogPaths;
    for (const ImageAsset& asset : lib->assets.get())
        catalogPaths.insert(PathText::canonical(asset.path()));
    const MediaFormats::Extensions allowed = AddingPrefs::addableExtensions();
    const QString name = catalogName();
    const UnfinishedAdd copy = *record;
    QPointer<CatalogWindowController> self(this);
    QThreadPool::globalInstance()->start([self, copy, catalogPaths, allowed, name] {
        QStringList roots;
        for (const UnfinishedAdd::Found& found : copy.resolved())
            if (found.path)
                roots << *found.path;
        const QStringList files = UnfinishedAdd::notYetAdded(
            roots, catalogPaths, [&](const QString& path) { return MediaFormats::addable(path, allowed); });
        MainDelivery::post([self, files, name] {
            if (!self)
                return;
            if (files.isEmpty()) {
                self->beep();
                return;
            }
            QList<FileListContent::Row> rows;
            for (const QString& file : files)
                rows << FileListContent::Row { file, FileListContent::kindName(file), std::nullopt };
            FileListWindow::show(WindowWords::notYetAddedTitle(files.size(), name),
                WindowWords::notYetAddedMessage(files.size()), rows);
        });
    });
}

void CatalogWindowController::showFilesNotAdded()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    QPointer<CatalogWindowController> self(this);
    QPointer<ImageLibrary> weakLibrary(lib);
    const QString name = catalogName();
    lib->listFilesNotAdded([self, weakLibrary, name](ImageLibrary::FilesNotAdded lists) {
        if (!self)
            return;
        if (lists.files.isEmpty() && lists.leftOut.isEmpty()) {
            self->beep();
            return;
        }
        FileListWindow::showSkipped(lists.files, lists.leftOut, name, weakLibrary.data());
    });
}

void CatalogWindowController::presentFilesNotAddedAlert(const QList<QPair<QString, QString>>& rows)
{
    ImageLibrary* lib = library();
    if (!lib || lib->skippedAlert->isEmpty())
        return;
    lib->clearSkippedAlert();
    QList<MediaFormats::Skipped> skipped;
    for (const auto& [url, type] : rows)
        skipped << MediaFormats::Skipped { url, type };
    const QString name = catalogName();
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = MediaFormats::notAddedAlertText(skipped, name);
    alert.informative = WindowWords::notAddedInformative(skipped.size());
    alert.buttons = { QStringLiteral("OK"), QStringLiteral("Show List") };
    alert.suppression = WindowWords::notAddedSuppression;
    QPointer<ImageLibrary> weak(lib);
    WindowAlerts::ask(alert, [weak, name](const WindowAlerts::Answer& answer) {
        if (!weak)
            return;
        if (answer.suppress)
            weak->skippedAlertOff.set(true);
        if (answer.index == 1)
            weak->listFilesNotAdded([weak, name](ImageLibrary::FilesNotAdded lists) {
                FileListWindow::showSkipped(lists.files, lists.leftOut, name, weak.data());
            });
    });
}

void CatalogWindowController::presentRelocationPrompt(const QHash<QUuid, QString>& moved)
{
    if (m_suppressMissingCheck || moved.isEmpty() || !library())
        return;
    m_suppressMissingCheck = true;
    const WindowWords::Texts texts = WindowWords::relocationPrompt(moved.size());
    WindowAlerts::Alert alert;
    alert.modalOnly = true;
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.buttons = { QStringLiteral("Update"), QStringLiteral("Keep as Missing") };
    alert.escapeIndex = 1;
    QPointer<CatalogWindowController> self(this);
    WindowAlerts::ask(alert, [self, moved](const WindowAlerts::Answer& answer) {
        if (!self)
            return;
        if (ImageLibrary* lib = self->library()) {
            if (answer.index == 0 && hooks().applyRelocations)
                hooks().applyRelocations(*lib, moved);
            else if (answer.index != 0 && hooks().dismissRelocations)
                hooks().dismissRelocations(*lib);
        }
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->m_suppressMissingCheck = false;
        });
    });
}

void CatalogWindowController::presentReaddNotice(int count)
{
    if (count <= 0)
        return;
    const QString key = QStringLiteral("suppressReaddNotice");
    if (!UserDefaults::shared().boolValue(key)) {
        const WindowWords::Texts texts = WindowWords::readdNotice(count);
        WindowAlerts::Alert alert;
        alert.modalOnly = true;
        alert.message = texts.message;
        alert.informative = texts.informative;
        alert.suppression = RefusalNotice::boxTitle;
        WindowAlerts::ask(alert, [key](const WindowAlerts::Answer& answer) {
            if (answer.suppress)
                UserDefaults::shared().set(key, PlistValue(true));
        });
    }
}

void CatalogWindowController::presentMovedToDriveNotice(const QString& text)
{
    if (text.isEmpty() || RefusalNotice::isSuppressed(RefusalNotice::Kind::movedToDrive))
        return;
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = text;
    alert.refusalChoice = true;
    WindowAlerts::ask(alert, [](const WindowAlerts::Answer& answer) {
        RefusalNotice::apply(answer.choice, RefusalNotice::Kind::movedToDrive);
    });
}

void CatalogWindowController::presentCopyMoveStopNotice(const QString& text)
{
    if (text.isEmpty())
        return;
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = text;
    WindowAlerts::ask(alert);
}

void CatalogWindowController::presentAccessNotice()
{
    ImageLibrary* lib = library();
    if (!lib || !lib->accessAlert.get())
        return;
    const AccessRefusal::Alert notice = *lib->accessAlert.get();
    lib->accessAlert.set(std::nullopt);
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = notice.title;
    alert.informative = notice.text;
    WindowAlerts::ask(alert);
}

// --- Key window, drives and waking

void CatalogWindowController::scheduleCheck(int milliseconds, std::function<void()> work)
{
    // One timer for the key-window, drive and wake checks: the latest wins.
    m_focusWork = std::move(work);
    m_focusDebounce.start(milliseconds);
}

void CatalogWindowController::windowDidResignKey()
{
    m_activationsWhenLeft = FocusTrail::shared().activations;
}

void CatalogWindowController::windowDidBecomeKey()
{
    if (m_suppressMissingCheck)
        return;
    const FocusTrail& trail = FocusTrail::shared();
    if (trail.lastResignedWasCatalog && m_activationsWhenLeft && *m_activationsWhenLeft == trail.activations
        && !*trail.lastResignedWasCatalog)
        return;
    QPointer<CatalogWindowController> self(this);
    scheduleCheck(delays.keyCheck, [self] {
        if (self && self->library() && self->checkFiles)
            self->checkFiles(*self->library(), std::nullopt);
    });
}

QSet<QUuid> CatalogWindowController::itemIDsOnVolume(const QString& root) const
{
    QSet<QUuid> ids;
    ImageLibrary* lib = library();
    if (!lib || root.isEmpty())
        return ids;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    for (const ImageAsset& asset : lib->assets.get()) {
        const QString path = PathText::canonical(asset.path());
        if (path == root || path.startsWith(prefix))
            ids.insert(asset.id());
    }
    return ids;
}

void CatalogWindowController::recheckSoon(const QSet<QUuid>& ids)
{
    m_pendingVolumeIDs.unite(ids);
    QPointer<CatalogWindowController> self(this);
    scheduleCheck(delays.driveRecheck, [self] {
        if (!self || !self->library())
            return;
        const QSet<QUuid> ids = std::exchange(self->m_pendingVolumeIDs, {});
        if (self->checkFiles)
            self->checkFiles(*self->library(), ids);
        if (ImageLibrary::hooks().restartWatcherIfNeeded)
            ImageLibrary::hooks().restartWatcherIfNeeded(*self->library());
    });
}

void CatalogWindowController::driveAnswerChanged(const QString& root, std::optional<bool> answers)
{
    if (!library() || root.isEmpty())
        return;
    Q_UNUSED(answers);
    const QSet<QUuid> ids = itemIDsOnVolume(PathText::canonical(root));
    if (!ids.isEmpty())
        recheckSoon(ids);
}

void CatalogWindowController::volumeChanged(const QString& mountPoint, const QString& name, bool mounted)
{
    if (!library())
        return;
    const QString path = PathText::canonical(mountPoint);
    // System mounts are not drives of the user's.
    if (name.startsWith(QStringLiteral("com.apple.")) || path.contains(QStringLiteral("/com.apple."))
        || path.contains(QStringLiteral(".timemachine")))
        return;
    const std::optional<QString> root = FileStateCheck::volumesRoot(path + QStringLiteral("/x"));
    if (root && *root == path && !mounted)
        QThreadPool::globalInstance()->start([path] { DriveStatus::shared().answerNow(path, true); });
    const QSet<QUuid> ids = itemIDsOnVolume(path);
    if (!ids.isEmpty())
        recheckSoon(ids);
}

void CatalogWindowController::machineWoke()
{
    if (!library())
        return;
    QPointer<CatalogWindowController> self(this);
    scheduleCheck(delays.wakeCheck, [self] {
        if (self && self->library() && self->checkFiles)
            self->checkFiles(*self->library(), std::nullopt);
    });
}

// --- Fit

void CatalogWindowController::fitMayHaveChanged()
{
    m_fitDebounce.start(delays.fitCheck);
}

void CatalogWindowController::checkFit()
{
    ImageLibrary* lib = library();
    if (!lib || !m_window)
        return;
    const WindowFit::Parts needs = WindowFit::partsOf(lib->documentID);
    const QRect frame = m_window->frameGeometry();
    const int chrome = frame.width() - m_window->width();
    std::optional<std::pair<double, double>> visible;
    if (QScreen* screen = m_window->screen()) {
        const QRect area = screen->availableGeometry();
        visible = std::make_pair(double(area.left()), double(area.left() + area.width()));
    }
    const WindowFitCheck::Fit fit = WindowFitCheck::check(needs, m_window->width(), m_window->minimumWidth(),
        { double(frame.x()), double(frame.width()) }, visible);
    m_window->setMinimumWidth(int(fit.minimumWidth));
    if (!fit.frame)
        return;
    m_window->setGeometry(int(fit.frame->x) + (m_window->geometry().x() - frame.x()),
        m_window->geometry().y(), int(fit.frame->width) - chrome, m_window->height());
}

void CatalogWindowController::windowResized()
{
    if (m_window && m_window->isVisible())
        m_resizeSettle.start(delays.resizeSettle);
    fitMayHaveChanged();
}

// --- Outside changes

void CatalogWindowController::outsideChangesArrived(const WindowWords::OutsideCounts& counts)
{
    if (RefusalNotice::isSuppressed(RefusalNotice::Kind::outside))
        return;
    m_pendingOutside.renamed += counts.renamed;
    m_pendingOutside.moved += counts.moved;
    m_pendingOutside.trashed += counts.trashed;
    m_pendingOutside.replaced += counts.replaced;
    m_pendingOutside.deleted += counts.deleted;
    m_pendingOutside.putBack += counts.putBack;
    m_pendingOutside.changedByApp += counts.changedByApp;
    showOutsideAlertIfPossible();
}

void CatalogWindowController::showOutsideAlertIfPossible()
{
    const WindowWords::OutsideCounts& c = m_pendingOutside;
    const int total = c.renamed + c.moved + c.trashed + c.replaced + c.deleted + c.changedByApp;
    if (total <= 0 || !m_window || m_outsideAlertUp)
        return;
    // Waits for the application, the window and any sheet.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || WindowAlerts::hasSheet(m_window)
        || !m_window->isVisible() || QApplication::activeModalWidget())
        return;
    WindowAlerts::Alert alert;
    alert.window = m_window;
    alert.message = total == 1
        ? QStringLiteral("Outside Vantorelle: 1 file changed.")
        : QStringLiteral("Outside Vantorelle: ") + QString::number(total) + QStringLiteral(" files changed.");
    alert.informative = WindowWords::outsideSentences(c);
    alert.buttons = { QStringLiteral("OK") };
    if (c.changedByApp > 0)
        alert.buttons << QStringLiteral("Select These Files");
    alert.refusalChoice = true;
    m_outsideAlertUp = true;
    QPointer<CatalogWindowController> self(this);
    WindowAlerts::ask(alert, [self](const WindowAlerts::Answer& answer) {
        if (!self)
            return;
        RefusalNotice::apply(answer.choice, RefusalNotice::Kind::outside);
        self->m_outsideAlertUp = false;
        self->m_pendingOutside = {};
        if (answer.index == 1 && self->library()) {
            const QList<QUuid> changed = WindowCommandsFacts::changedByAppIDs(*self->library());
            self->library()->selectRevealing(QSet<QUuid>(changed.cbegin(), changed.cend()));
        }
    });
}

// --- Embed, rebuild, read changes

void CatalogWindowController::embedSelected()
{
    if (hooks().infoPaneCommitTyping && m_window)
        hooks().infoPaneCommitTyping(*m_window);
    ImageLibrary* lib = library();
    if (!lib || lib->selectedIDs->isEmpty() || !hooks().embedPendingLabels)
        return;
    const ImageLibrary::IDSet selection = lib->selectedIDs.get();
    const ImageLibrary::IDSet pending = lib->selectedPendingIDs();
    const ImageLibrary::IDSet catalogOnly = lib->catalogOnlyChangeIDs(selection);
    if (pending.isEmpty()) {
        if (!catalogOnly.isEmpty()) {
            WindowAlerts::Alert alert;
            alert.window = sheetWindow();
            alert.message = WindowWords::cannotEmbedTitle;
            alert.informative = WindowWords::cannotEmbedText(catalogOnly.size(), lib->allVideos(catalogOnly));
            WindowAlerts::ask(alert);
            return;
        }
        const QString key = QStringLiteral("VT.suppressNothingToEmbedNotice");
        if (UserDefaults::shared().boolValue(key)) {
            beep();
            return;
        }
        const WindowWords::Texts texts = WindowWords::nothingToEmbed(selection.size());
        WindowAlerts::Alert alert;
        alert.window = sheetWindow();
        alert.message = texts.message;
        alert.informative = texts.informative;
        alert.suppression = RefusalNotice::boxTitle;
        WindowAlerts::ask(alert, [key](const WindowAlerts::Answer& answer) {
            if (answer.suppress)
                UserDefaults::shared().set(key, PlistValue(true));
        });
        return;
    }
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = WindowWords::embedQuestionTitle(pending.size());
    alert.informative = WindowWords::embedQuestionText(catalogOnly.size(), lib->allVideos(catalogOnly));
    alert.buttons = { QStringLiteral("Embed"), QStringLiteral("Cancel") };
    alert.escapeIndex = 1;
    QPointer<CatalogWindowController> self(this);
    const int catalogOnlyCount = int(catalogOnly.size());
    WindowAlerts::ask(alert, [self, pending, catalogOnlyCount](const WindowAlerts::Answer& answer) {
        if (answer.index != 0 || !self || !self->library() || !hooks().embedPendingLabels)
            return;
        hooks().embedPendingLabels(*self->library(), pending, [self, catalogOnlyCount](EmbedResult result) {
            if (self)
                self->presentEmbedResult(result, catalogOnlyCount);
        });
    });
}

namespace {

bool isRefusal(const QString& message)
{
    return message.startsWith(QStringLiteral("\u001Frefused:"));
}

} // namespace

void CatalogWindowController::presentEmbedResult(const EmbedResult& result, int catalogOnlyCount)
{
    QStringList messages;
    QStringList failedURLs;
    for (const EmbedFailure& failure : result.failures) {
        messages << failure.message;
        // Files on drives that are not connected are not offered for selection.
        if (!failure.message.startsWith(QStringLiteral("\u001Frefused:drive|")))
            failedURLs << failure.url;
    }
    // Drives that stopped answering get their own paragraph; the rest are
    // counted by kind of refusal.
    QList<std::pair<QString, QString>> pairs;
    for (const EmbedFailure& failure : result.failures)
        pairs.append({ failure.url, failure.message });
    QStringList paragraphs;
    if (const std::optional<EmbedStall::Summary> stalled = EmbedStall::summary(pairs))
        paragraphs << stalled->message;
    const QString words = result.leftOver > 0
        ? RefusalText::stopped(RefusalText::Action::embed, result.embedded, result.leftOver, 0, messages)
        : RefusalText::result(RefusalText::Action::embed, result.embedded, messages).text;
    if (!words.isEmpty())
        paragraphs << words;
    if (catalogOnlyCount >= 1)
        paragraphs << WindowWords::catalogOnlySentence(catalogOnlyCount);
    const bool allRefused = !messages.isEmpty() && std::all_of(messages.cbegin(), messages.cend(), isRefusal);
    presentResult(QStringLiteral("Embed Annotations"), paragraphs.join(QStringLiteral("\n\n")), failedURLs,
        result.leftOver == 0 && (result.failures.isEmpty() || allRefused)
            ? std::optional<RefusalNotice::Kind>(RefusalNotice::Kind::embed)
            : std::nullopt);
}

void CatalogWindowController::presentResult(const QString& title, const QString& text,
    const QStringList& failedURLs, std::optional<RefusalNotice::Kind> notice)
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    if (notice && RefusalNotice::isSuppressed(*notice)) {
        lib->flashStatus(WindowWords::statusLine(text), std::nullopt);
        return;
    }
    const ImageLibrary::IDSet failed = failedURLs.isEmpty() ? ImageLibrary::IDSet() : lib->ids(failedURLs);
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = title;
    alert.informative = text;
    alert.buttons = { QStringLiteral("OK") };
    if (!failed.isEmpty())
        alert.buttons << QStringLiteral("Select Failed Files");
    alert.refusalChoice = notice.has_value();
    QPointer<CatalogWindowController> self(this);
    WindowAlerts::ask(alert, [self, notice, failed](const WindowAlerts::Answer& answer) {
        if (notice)
            RefusalNotice::apply(answer.choice, *notice);
        if (answer.index == 1 && self && self->library())
            self->library()->selectRevealing(failed);
    });
}

void CatalogWindowController::rebuildSelected()
{
    ImageLibrary* lib = library();
    if (!lib || lib->selectedIDs->isEmpty())
        return;
    const QList<QUuid> selection = WindowCommandsFacts::selectedInOrder(*lib);
    const ImageLibrary::IDSet selected = lib->selectedIDs.get();
    ImageLibrary::IDSet pending;
    for (const QUuid& id : selected)
        if (lib->pendingEmbedFields->contains(id) && !lib->pendingEmbedFields->value(id).isEmpty())
            pending.insert(id);
    const ImageLibrary::IDSet catalogOnly = lib->catalogOnlyChangeIDs(selected);
    QPointer<CatalogWindowController> self(this);
    const auto rebuild = [self, selection] {
        if (self)
            self->performRebuild(selection, std::nullopt);
    };
    const QString title = WindowWords::rebuildTitle(selected.size());
    WindowAlerts::Alert alert;
    alert.window = sheetWindow();
    alert.message = title;
    if (!pending.isEmpty()) {
        // Case B: changes not yet embedded would be lost.
        alert.style = WindowAlerts::Style::warning;
        const QString noun = RefusalText::word(lib->catalogOnlyNoun(catalogOnly), catalogOnly.size());
        alert.informative
            = (pending.size() == 1 ? QStringLiteral("1 photo has changes that are not yet embedded; "
                                                    "rebuilding now would lose them.")
                                   : QString::number(pending.size())
                          + QStringLiteral(" photos have changes that are not yet embedded; rebuilding now "
                                           "would lose them."))
            + (catalogOnly.isEmpty() ? QString()
                                     : u' ' + WindowWords::rebuildKeptText(catalogOnly.size(), noun));
        alert.buttons = { QStringLiteral("Cancel"), QStringLiteral("Embed Then Rebuild"),
            QStringLiteral("Rebuild Anyway") };
        alert.escapeIndex = 0;
        alert.defaultIndex = 0;
        const bool canEmbed = bool(hooks().embedPendingLabels);
        if (!canEmbed)
            alert.buttons = { QStringLiteral("Cancel"), QStringLiteral("Rebuild Anyway") };
        WindowAlerts::ask(
            alert, [self, selection, pending, canEmbed, rebuild](const WindowAlerts::Answer& answer) {
                if (!self || !self->library())
                    return;
                const int rebuildIndex = canEmbed ? 2 : 1;
                if (answer.index == rebuildIndex) {
                    rebuild();
                    return;
                }
                if (!canEmbed || answer.index != 1)
                    return;
                // The items the user confirmed are the ones rebuilt, whatever the
                // selection is when the embedding ends.
                hooks().embedPendingLabels(
                    *self->library(), pending, [self, selection, pending](EmbedResult result) {
                        if (!self || !self->library())
                            return;
                        if (result.leftOver >= 1) {
                            self->presentEmbedResult(result, 0);
                            return;
                        }
                        ImageLibrary& library = *self->library();
                        QList<QUuid> toRebuild;
                        QSet<QUuid> embeddedFirst;
                        for (const QUuid& id : selection) {
                            const bool stillPending = library.pendingEmbedFields->contains(id)
                                && !library.pendingEmbedFields->value(id).isEmpty();
                            if (!stillPending)
                                toRebuild << id;
                            if (pending.contains(id) && !stillPending)
                                embeddedFirst.insert(id);
                        }
                        if (result.failures.isEmpty()) {
                            self->performRebuild(toRebuild, embeddedFirst);
                            return;
                        }
                        QStringList messages;
                        for (const EmbedFailure& failure : result.failures)
                            messages << failure.message;
                        WindowAlerts::Alert warning;
                        warning.window = self->sheetWindow();
                        warning.style = WindowAlerts::Style::warning;
                        warning.message = WindowWords::embedFailuresTitle;
                        warning.informative
                            = (messages.size() == 1 ? QStringLiteral("1 file could not be written.")
                                                    : QString::number(messages.size())
                                          + QStringLiteral(" files could not be written."))
                            + WindowWords::embedFailuresTail;
                        warning.buttons = { QStringLiteral("Continue") };
                        WindowAlerts::ask(
                            warning, [self, toRebuild, embeddedFirst](const WindowAlerts::Answer&) {
                                if (self)
                                    self->performRebuild(toRebuild, embeddedFirst);
                            });
                    });
            });
        return;
    }
    if (!catalogOnly.isEmpty()) {
        const QString noun = RefusalText::word(lib->catalogOnlyNoun(catalogOnly), catalogOnly.size());
        alert.informative = WindowWords::rebuildKeptText(catalogOnly.size(), noun);
        alert.buttons = { QStringLiteral("Rebuild"), QStringLiteral("Cancel") };
        alert.escapeIndex = 1;
        WindowAlerts::ask(alert, [rebuild](const WindowAlerts::Answer& answer) {
            if (answer.index == 0)
                rebuild();
        });
        return;
    }
    const QString key = QStringLiteral("VT.rebuild.suppressCaseAConfirm");
    if (UserDefaults::shared().boolValue(key)) {
        rebuild();
        return;
    }
    alert.informative = WindowWords::rebuildCaseAText(selected.size());
    alert.buttons = { QStringLiteral("Rebuild"), QStringLiteral("Cancel") };
    alert.escapeIndex = 1;
    alert.suppression = RefusalNotice::boxTitle;
    WindowAlerts::ask(alert, [rebuild, key](const WindowAlerts::Answer& answer) {
        if (answer.suppress)
            UserDefaults::shared().set(key, PlistValue(true));
        if (answer.index == 0)
            rebuild();
    });
}

void CatalogWindowController::performRebuild(const QList<QUuid>& ids, std::optional<QSet<QUuid>> embedded)
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    if (ids.isEmpty()) {
        if (embedded)
            presentEmbedResult(EmbedResult { int(embedded->size()), {}, 0 }, 0);
        return;
    }
    QPointer<CatalogWindowController> self(this);
    lib->rebuildItems(ids, [self, embedded](ImageLibrary::RebuildResult result) {
        if (!self || !self->library())
            return;
        ImageLibrary& library = *self->library();
        const int leftOver = library.lastRebuildLeftOver;
        if (!embedded && result.failures.isEmpty() && leftOver <= 0)
            return;
        QStringList messages;
        QStringList urls;
        for (const ImageLibrary::RebuildFailure& failure : result.failures) {
            messages << failure.message;
            urls << failure.url;
        }
        QString text = RebuildWords::summary(result.rebuilt, std::max(leftOver, 0), messages);
        if (embedded && !embedded->isEmpty()) {
            const qsizetype first = (QSet<QUuid>(library.lastRebuiltIDs) & *embedded).size();
            text += QStringLiteral("\n\n")
                + (first == 1 ? QStringLiteral("1 of them had its changes embedded first.")
                              : QString::number(first)
                            + QStringLiteral(" of them had their changes embedded first."));
        }
        const bool allRefused
            = !messages.isEmpty() && std::all_of(messages.cbegin(), messages.cend(), isRefusal);
        self->presentResult(QStringLiteral("Rebuild Item"), text, urls,
            !embedded && leftOver < 1 && allRefused
                ? std::optional<RefusalNotice::Kind>(RefusalNotice::Kind::rebuild)
                : std::nullopt);
    });
}

void CatalogWindowController::readChangesFromFiles()
{
    ImageLibrary* lib = library();
    if (!lib)
        return;
    QList<QUuid> ids = lib->changedByAppSelection();
    if (ids.isEmpty())
        ids = WindowCommandsFacts::changedByAppIDs(*lib);
    lib->readChanges(ids);
}

} // namespace vt
