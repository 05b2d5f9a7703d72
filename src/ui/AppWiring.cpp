#include "ui/AppWiring.h"

#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "content/CrossWindowTiles.h"
#include "content/ui/ContentView.h"
#include "filecheck/FileCheckRun.h"
#include "fileops/DiskUndo.h"
#include "fileops/FileRename.h"
#include "fileops/GridRemoval.h"
#include "fileops/TrashAction.h"
#include "fileops/ui/FileOpsAlerts.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FullDiskAccess.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridAlerts.h"
#include "help/OpenIn.h"
#include "infopane/ui/PaneFocus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryLocate.h"
#include "library/LibraryRelocation.h"
#include "library/LibraryServices.h"
#include "library/RenameOutcome.h"
#include "list/ui/ListView.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertFit.h"
#include "platform/ui/CommandWindow.h"
#include "previews/CatalogPictures.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailService.h"
#include "slideshow/SlideshowMapFeed.h"
#include "window/ui/CatalogContent.h"
#include "window/ui/CatalogSlideshow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/RenameFlow.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace vt::AppWiring {

namespace {

// The file operations ask their questions through the desktop's alerts.
std::shared_ptr<FilePrompts> filePrompts()
{
    static const std::shared_ptr<FilePrompts> prompts = std::make_shared<FileOpsAlerts>();
    return prompts;
}

CatalogWindowController::RenameOutcome windowOutcome(const RenameOutcome& outcome)
{
    using Kind = RenameOutcome::Kind;
    using Result = CatalogWindowController::RenameResult;
    switch (outcome.kind) {
    case Kind::renamed:
        return { Result::renamed, outcome.url };
    case Kind::collision:
        return { Result::collision, outcome.text };
    case Kind::permissionDenied:
        return { Result::permissionDenied, outcome.text };
    case Kind::failed:
        return { Result::failed, outcome.text };
    case Kind::unchanged:
        break;
    }
    return { Result::unchanged, {} };
}

// The catalog window's embed commands write through the library's embed run;
// typing in the info pane is stored before they act.
CatalogWindowController::Hooks windowHooks()
{
    CatalogWindowController::Hooks hooks;
    hooks.embedPendingLabels = [](ImageLibrary& library, const QSet<QUuid>& ids,
                                   std::function<void(CatalogWindowController::EmbedResult)> done) {
        QPointer<ImageLibrary> source(&library);
        library.embedPendingLabels(ids, [source, done = std::move(done)](ImageLibrary::EmbedOutcome outcome) {
            CatalogWindowController::EmbedResult result;
            result.embedded = outcome.embedded;
            for (const ImageLibrary::EmbedFailure& failure : std::as_const(outcome.failures))
                result.failures.append({ failure.url, failure.message });
            result.leftOver = source ? source->lastEmbedLeftOver : 0;
            done(result);
        });
    };
    hooks.infoPaneCommitTyping = [](CatalogWindow& window) { infoPaneCommitTyping(&window); };
    hooks.moveToTrash = [](ImageLibrary& library, const QStringList& paths) {
        TrashAction::run(paths, library, filePrompts());
    };
    hooks.removeSelected
        = [](ImageLibrary& library) { GridRemoval::removeSelected(library, *filePrompts()); };
    hooks.renameFile = [](ImageLibrary& library, const QUuid& id, const QString& newName,
                           std::function<void(CatalogWindowController::RenameOutcome)> done) {
        FileRename::rename(library, id, newName,
            [done = std::move(done)](const RenameOutcome& outcome) { done(windowOutcome(outcome)); });
    };
    // The relocation prompt's answers: follow the files, or keep the items missing.
    hooks.applyRelocations = [](ImageLibrary& library, const QHash<QUuid, QString>& moved) {
        LibraryRelocation::applyRelocations(library, moved, QStringLiteral("prompt"), true);
    };
    hooks.dismissRelocations = [](ImageLibrary& library) { LibraryLocate::dismissRelocations(library); };
    // Undo and redo of the Trash, of renames and of moves work on disk; the
    // cross-window drops' undo goes in front of them.
    hooks.undoOutside
        = CrossWindowTiles::undoInFront(DiskUndo::fileWork(filePrompts()), &Catalog::liveLibrary);
    return hooks;
}

// The name editors of the grid, the list and the media view rename on disk
// through the window's rename command; the list's Trash key trashes.
void wireFileOperations(CatalogWindow& window, const CatalogContent& content)
{
    QPointer<CatalogWindow> win(&window);
    QPointer<CollectionGridView> grid(content.grid);
    QPointer<ListView> list(content.list);
    QPointer<ContentView> view(content.view);
    const auto rename = [win](const QUuid& id, const QString& typed) {
        return win && win->controller().renameFlow().confirmAndPerformRename(id, typed);
    };
    content.grid->renameRequested = [rename](const QUuid& id, const QString& typed) { rename(id, typed); };
    content.list->hooks.rename
        = [rename](ImageLibrary&, const QUuid& id, const QString& typed) { return rename(id, typed); };
    content.view->setRenameFile(
        [rename](ImageLibrary&, const QUuid& id, const QString& typed) { rename(id, typed); });
    // Backspace in the grid and the list asks as Edit > Remove Selected does.
    const auto removeSelected = [win] {
        if (win && win->controller().library() && win->controller().hooks.removeSelected)
            win->controller().hooks.removeSelected(*win->controller().library());
    };
    content.grid->removeRequested = removeSelected;
    content.list->hooks.removeSelected = removeSelected;
    content.list->hooks.moveToTrash = [win](const QStringList& paths) {
        if (win && win->controller().library())
            TrashAction::run(paths, *win->controller().library(), filePrompts());
    };
    window.controller().hooks.beginRename = [grid, list, view](CatalogWindow& into, const QUuid& id) {
        ImageLibrary* library = into.controller().library();
        if (!library)
            return false;
        switch (library->viewMode.get()) {
        case ViewMode::thumbnails:
            if (!grid)
                return false;
            grid->beginRename(id);
            return grid->isRenaming();
        case ViewMode::list:
            if (!list)
                return false;
            list->beginEdit(id, QStringLiteral("name"));
            return list->isEditing();
        case ViewMode::media:
            if (!view)
                return false;
            view->beginMediaRename();
            return true;
        }
        return false;
    };
}

// The tile menu and the list's row menu end with the window's one GPS Data submenu.
void wireItemMenus(CatalogWindow& window, const CatalogContent& content)
{
    QPointer<CatalogWindow> win(&window);
    const auto addGPSData = [win](QMenu& menu) {
        if (win)
            menu.addMenu(win->controller().makeGPSDataMenu(&menu));
    };
    content.grid->addGPSDataItem = addGPSData;
    content.list->hooks.addGPSData = addGPSData;
}

// A row of a missing or replaced file, and a refused row drag, are explained
// by the same alerts as a tile, with the same way out through the window.
void wireListAlerts(CatalogWindow& window, const CatalogContent& content)
{
    QPointer<CatalogWindow> win(&window);
    ImageLibrary* library = &content.list->library();
    const GridAlerts::Command command
        = [win](const QString& action) { return win && CommandWindow::send(win, action); };
    content.list->hooks.missingFileAlert = [win, library, command](const QUuid& id) {
        if (win)
            GridAlerts::presentMissing(id, *library, win, command);
    };
    content.list->hooks.replacedFileAlert
        = [library](const QUuid& id) { GridAlerts::presentReplaced(id, *library, std::nullopt); };
    content.list->hooks.refusedDragAlert = [win, library, command](const QList<QUuid>& ids) {
        if (win)
            GridAlerts::presentRefusedDrag(ids, *library, win, command);
    };
}

} // namespace

void installServices()
{
    AlertFit::install();
    const auto unreachable
        = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
    PreviewCopy::shared().driveKnownUnreachable = unreachable;
    ThumbnailService::shared().driveKnownUnreachable = unreachable;
}

LibraryServices libraryServices()
{
    LibraryServices services = CaptureMoments::libraryServices();
    services.diskName = [](const QString& path) { return FileStateCheck::diskName(path); };
    services.volumesRoot = [](const QString& path) { return FileStateCheck::volumesRoot(path); };
    services.driveKnownUnreachable
        = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
    services.openLibraries = [] {
        QList<ImageLibrary*> libraries;
        for (Catalog* catalog : Catalog::openCatalogs())
            libraries << &catalog->library();
        return libraries;
    };
    return services;
}

AppDelegate::Environment environment()
{
    AppDelegate::Environment environment = AppDelegate::Environment::system();
    environment.makeWindow = &catalogWindow;
    environment.libraryServices = libraryServices();
    // Linux has no Full Disk Access: the probe grants, so its window never shows.
    environment.fullDiskAccessGranted = [] { return FullDiskAccess::isGranted(); };
    environment.commitTyping = [](QWidget* window) { return infoPaneCommitTyping(window); };
    return environment;
}

std::unique_ptr<DocumentWindow> catalogWindow(Catalog& catalog)
{
    auto window = std::make_unique<CatalogWindow>(catalog);
    const CatalogContent content = CatalogContent::make(catalog.library(), catalog.work().pictures());
    window->setContentView(content.view);
    // Tiles dropped from another window come from the open catalogs.
    content.view->openCatalogs = &Catalog::liveLibrary;
    window->controller().hooks = windowHooks();
    wireFileOperations(*window, content);
    wireItemMenus(*window, content);
    wireListAlerts(*window, content);
    // The window's slideshow: Play in the toolbar, Escape ends it.
    window->controller().slideshow = new CatalogSlideshow(*window, content, UserDefaults::shared());
    // The map window follows the show while it runs.
    window->slideshowForMap = std::make_shared<SlideshowMapFeed>(window->controller().slideshow->show());
    // The running application looks at the catalog's files: once its data is
    // applied, and whenever the window, a drive, undo or the watcher ask.
    catalog.work().startFileChecks();
    std::function<void(Catalog&)> before = catalog.openingFinished;
    catalog.openingFinished = [before](Catalog& opened) {
        if (before)
            before(opened);
        if (FileCheckRun* checks = opened.work().fileChecks())
            checks->checkAtOpening();
    };
    // What the catalog finds nothing to act on rings the desktop's alert.
    QObject::connect(
        &catalog.library(), &ImageLibrary::beepWanted, window.get(), [] { QApplication::beep(); });
    // A new selection has its Open With answer worked out ahead of its menus.
    QObject::connect(&catalog.library(), &ImageLibrary::openWithWanted, window.get(),
        [](const QStringList& paths) { OpenIn::warm(paths); });
    return window;
}

} // namespace vt::AppWiring
