#include "AppWiring.h"

#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "content/ui/ContentView.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FullDiskAccess.h"
#include "help/OpenIn.h"
#include "infopane/ui/PaneFocus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryServices.h"
#include "platform/UserDefaults.h"
#include "previews/CatalogPictures.h"
#include "window/ui/CatalogContent.h"
#include "window/ui/CatalogSlideshow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"

#include <QApplication>
#include <QPointer>

namespace vt::AppWiring {

namespace {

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
    return hooks;
}

} // namespace

void installServices()
{
    CaptureMoments::installLibraryServices();
    LibraryServices& services = LibraryServices::shared();
    services.diskName = [](const QString& path) { return FileStateCheck::diskName(path); };
    services.volumesRoot = [](const QString& path) { return FileStateCheck::volumesRoot(path); };
    services.driveKnownUnreachable
        = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
}

AppDelegate::Environment environment()
{
    AppDelegate::Environment environment = AppDelegate::Environment::system();
    environment.makeWindow = &catalogWindow;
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
    window->controller().hooks = windowHooks();
    // The window's slideshow: Play in the toolbar, Escape ends it.
    window->controller().slideshow = new CatalogSlideshow(*window, content, UserDefaults::shared());
    // The running application looks at the catalog's files: once its data is
    // applied, and whenever the window, a drive, undo or the watcher ask.
    catalog.work().startFileChecks();
    std::function<void(Catalog&)> before = catalog.openingFinished;
    catalog.openingFinished = [before](Catalog& opened) {
        if (before)
            before(opened);
        opened.library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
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
