#pragma once

#include "settings/ui/SettingsServices.h"

#include <functional>
#include <memory>

class QString;

namespace vt {

class ApplicationCommands;
class CatalogDocumentController;
class CommandResponder;
class OpenCatalogsList;
class TimeZoneChecks;
class ZoomKeyMainMenu;

// The menu commands the application answers rather than a catalog window:
// Save and Save As of the key catalog, New, Open… and Open Recent, Close All,
// Settings…, Check for Updates, Map, the slideshow's commands, About, the user
// guide and Quit. While it lives it is the router's document, controller and
// application stage. Main thread.
class AppMenuCommands {
public:
    // What the commands hand back to the application's delegate.
    struct Actions {
        std::function<void()> closeAll;
        // A link of the about window (a licence, or an unknown one).
        std::function<void(const QString& url)> internalLink;
        std::function<void()> quit;
    };

    AppMenuCommands(CatalogDocumentController& controller, OpenCatalogsList& openCatalogs,
        ZoomKeyMainMenu& mainMenu, TimeZoneChecks& timeZoneChecks, Actions actions);
    ~AppMenuCommands();
    AppMenuCommands(const AppMenuCommands&) = delete;
    AppMenuCommands& operator=(const AppMenuCommands&) = delete;

    // "Settings…": the one Settings window, made the first time, in front.
    void showPreferences();
    // What the Settings window reaches of this run; the catalogs are those of
    // the controller, none without one.
    static SettingsServices settingsServices(
        CatalogDocumentController* controller, TimeZoneChecks& timeZoneChecks);
    // The about window, made on first use; its links go to `internalLink`.
    void showAboutPanel();

private:
    void installHandlers();

    CatalogDocumentController& m_controller;
    TimeZoneChecks& m_timeZoneChecks;
    Actions m_actions;
    std::unique_ptr<CommandResponder> m_documentCommands;
    std::unique_ptr<CommandResponder> m_controllerCommands;
    std::unique_ptr<ApplicationCommands> m_applicationCommands;
};

} // namespace vt
