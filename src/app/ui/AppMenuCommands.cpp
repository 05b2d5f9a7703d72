/*
 * Connects the application's own menu commands to the shared CommandRouter. The constructor
 * registers the document and controller responders as router stages, builds ApplicationCommands
 * for the last stage and fills it with handlers, so a picked item travels from the router to a
 * lambda here and on to a window, a service or one of the Actions callbacks. The router holds raw
 * pointers to objects owned here, so the destructor has to take the stages out again. The settings
 * services are put together on request and reach the open catalogs through a guarded pointer.
 */
#include "app/ui/AppMenuCommands.h"

#include "app/OpenCatalogsList.h"
#include "app/ui/ApplicationCommands.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ControllerCommands.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/OpenRecentMenu.h"
#include "app/ui/SlideshowCommands.h"
#include "catalog/Catalog.h"
#include "content/ui/Symbols.h"
#include "fileops/NameClashMemory.h"
#include "help/ui/AboutWindow.h"
#include "help/ui/HelpWindow.h"
#include "library/ImageLibrary.h"
#include "map/ui/MapFollowedWindow.h"
#include "map/ui/MapWindowController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CommandRouter.h"
#include "settings/UpdateChecker.h"
#include "settings/ui/SettingsWindow.h"
#include "timezones/TimeZoneChecks.h"
#include "window/RefusalNotice.h"
#include "window/RotationCatalogOnlyNotice.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>

namespace vt {

AppMenuCommands::AppMenuCommands(CatalogDocumentController& controller, OpenCatalogsList& openCatalogs,
    ZoomKeyMainMenu& mainMenu, TimeZoneChecks& timeZoneChecks, Actions actions)
    : m_controller(controller)
    , m_timeZoneChecks(timeZoneChecks)
    , m_actions(std::move(actions))
    , m_documentCommands(std::make_unique<DocumentCommands>(controller, openCatalogs))
    , m_controllerCommands(std::make_unique<ControllerCommands>(controller))
{
    CommandRouter& router = CommandRouter::shared();
    CommandResponder* documentCommands = m_documentCommands.get();
    CommandResponder* controllerCommands = m_controllerCommands.get();
    // The router calls this provider when it needs the stage, so the answer follows the focus:
    // with a catalog window key, Save reaches the document commands, and with the Settings window
    // key this stage is empty. The captured pointer is raw, as m_documentCommands keeps the
    // ownership.
    router.setProvider(CommandRouter::Stage::document, [documentCommands]() -> CommandResponder* {
        return ApplicationCommands::keyCatalogWindow() ? documentCommands : nullptr;
    });
    router.setProvider(
        CommandRouter::Stage::documentController, [controllerCommands] { return controllerCommands; });
    // Has to come before installHandlers(), which dereferences it. Its constructor registers it as
    // the application stage and as the target of Quit.
    m_applicationCommands = std::make_unique<ApplicationCommands>(router);
    installHandlers();
    OpenRecentMenu::install(mainMenu, controller);
}

AppMenuCommands::~AppMenuCommands()
{
    // The document and controller providers are emptied while their responders still exist, since
    // the members are destroyed after this body. Resetting the application commands then drops the
    // handlers that captured this object.
    CommandRouter& router = CommandRouter::shared();
    router.setProvider(CommandRouter::Stage::document, {});
    router.setProvider(CommandRouter::Stage::documentController, {});
    m_applicationCommands.reset();
}

void AppMenuCommands::installHandlers()
{
    ApplicationCommands& commands = *m_applicationCommands;
    commands.setHandler(QStringLiteral("closeAllCatalogs:"), [this](const MenuItemState&) {
        // An action left empty is skipped, because calling an empty std::function throws.
        if (m_actions.closeAll)
            m_actions.closeAll();
    });
    commands.setHandler(
        QStringLiteral("showPreferences:"), [this](const MenuItemState&) { showPreferences(); });
    commands.setHandler(QStringLiteral("checkForUpdates:"),
        [](const MenuItemState&) { UpdateChecker::shared().checkForUpdates(); });
    // The Map command of the application acts for the front catalog window.
    commands.setHandler(QStringLiteral("toggleMapWindow:"), [](const MenuItemState&) {
        if (MapFollowedWindow* front = MapFollowedWindow::of(ApplicationCommands::frontCatalogWindow()))
            MapWindowController::toggle(front);
    });
    commands.mapShownFor = [](QWidget* catalogWindow) {
        MapFollowedWindow* catalog = MapFollowedWindow::of(catalogWindow);
        return catalog && MapWindowController::isShowingMap(catalog);
    };
    // The lambda below may run after the controller has gone, so it holds a QPointer, which turns
    // null by itself, instead of a reference.
    QPointer<CatalogDocumentController> controller(&m_controller);
    SlideshowCommands::install(commands, [controller]() -> ImageLibrary* {
        if (!controller)
            return nullptr;
        // The key catalog window wins; otherwise the frontmost one that is not minimized is used.
        // With Settings key above catalog A, the slideshow therefore takes its pictures from A.
        QWidget* window = ApplicationCommands::keyCatalogWindow();
        if (!window)
            window = ApplicationCommands::frontCatalogWindow();
        Catalog* catalog = controller->documentOf(window);
        return catalog ? &catalog->library() : nullptr;
    });
    commands.setHandler(
        QStringLiteral("showAboutPanel:"), [this](const MenuItemState&) { showAboutPanel(); });
    commands.setHandler(QStringLiteral("showUserGuide:"), [](const MenuItemState&) { HelpWindow::show(); });
    // This takes Quit over from the default in ApplicationCommands::quit(), which ends the event
    // loop directly. From here on m_actions.quit decides how the application ends.
    commands.setQuitHandler([this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}

void AppMenuCommands::showPreferences()
{
    SettingsWindow::show(settingsServices(&m_controller, m_timeZoneChecks));
}

SettingsServices AppMenuCommands::settingsServices(
    CatalogDocumentController* documents, TimeZoneChecks& timeZoneChecks)
{
    // The run's own members are filled in on this local object, on top of what the shared services
    // already carry.
    SettingsServices services = SettingsServices::shared();
    services.timeZoneChecks = &timeZoneChecks;
    services.thisRun.showRotationNoticeAgain = [] { RotationCatalogOnlyNotice::shownThisSession() = false; };
    services.thisRun.forgetSilencedRefusals = [] { RefusalNotice::thisSession().clear(); };
    services.thisRun.forgetNameClashAnswer = [] { NameClashMemory::forget(UserDefaults::shared()); };
    // The address of timeZoneChecks is kept here and in the member above, so that object has to
    // outlive the returned services and their copies.
    services.thisRun.unmuteTimeZoneAlerts = [checks = &timeZoneChecks] { checks->unmuteSession(); };
    QPointer<CatalogDocumentController> controller(documents);
    // The list is built at the time of the call, so catalogs opened or closed after the services
    // were made are taken into account. Once the controller is gone the list is empty.
    services.catalogs = [controller] {
        QList<GPSDevicesCounter::Source> sources;
        if (!controller)
            return sources;
        for (Catalog* catalog : controller->documents()) {
            ImageLibrary& library = catalog->library();
            // The library's address serves as its identity. It holds only as long as the library
            // lives, since a later one may be given the same address.
            sources.append({ reinterpret_cast<std::uintptr_t>(&library), library.assetsRevision(),
                library.assets.get() });
        }
        return sources;
    };
    services.symbol = [](const QString& name) {
        return Symbols::icon(name, QApplication::palette().color(QPalette::WindowText));
    };
    return services;
}

void AppMenuCommands::showAboutPanel()
{
    // The link callback is copied into the lambda, so the window's handler needs no pointer back
    // to this object.
    AboutWindow::show([link = m_actions.internalLink](const QUrl& url) {
        if (link)
            link(url.toString());
    });
}

} // namespace vt
