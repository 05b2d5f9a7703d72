#pragma once

#include "app/ui/CatalogClosing.h"
#include "app/ui/QuitGate.h"
#include "catalog/ui/CatalogPresenters.h"
#include "library/LibraryServices.h"
#include "platform/Published.h"
#include "settings/ui/SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSessionManager;
class QWidget;

namespace vt {

class AppMenuCommands;
class Catalog;
class CatalogDocumentController;
class CloseAllQueue;
class DocumentWindow;
class OpenCatalogsList;
class StartWindow;
class TimeZoneChecks;
class ZoomKeyMainMenu;

// The application's delegate for the whole run: the launch sequence in its
// fixed order, the routing of every open request, and the last clean-up before
// the process ends. The menu commands the application answers are
// AppMenuCommands', made at launch. Linux has no menu bar without a window:
// while no catalog window is open, the start window carries the menu. Main
// thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate asks of the system and of parts built elsewhere. The
    // defaults are this system's; tests replace them.
    struct Environment {
        // Linux knows no Full Disk Access: granted.
        std::function<bool()> fullDiskAccessGranted;
        // Shows the Full Disk Access window until access is granted.
        std::function<void()> runUntilGranted;
        std::function<void()> beep;
        // Shows an acknowledged component's licence; false for an unknown one.
        std::function<bool(const QString& identifier)> showLicence;
        // Adds files and folders to a catalog (the add of the library).
        std::function<void(Catalog& catalog, const QStringList& items)> addItems;
        // Makes a catalog's window with its content, for the document
        // controller; the windows are built above this folder, where the
        // application is wired (AppWiring).
        std::function<std::unique_ptr<DocumentWindow>(Catalog& catalog)> makeWindow;
        // What every catalog's library is handed of the rest of the program
        // (capture moments, drives, the open libraries); wired by AppWiring.
        LibraryServices libraryServices;
        // Ends typing in progress in the window's info pane; whether it did.
        std::function<bool(QWidget* window)> commitTyping;
        // The limits of picture making and of tile decoding.
        std::function<void(int)> setPictureLimit;
        std::function<void(int)> setDecodeCeiling;
        std::function<int()> processorCount;
        // Ends the process (after the last clean-up).
        std::function<void()> terminate;
        // Whether the start window shows while no catalog is open.
        bool showsStartWindow = true;

        static Environment system();
    };

    // Steps of the launch and of quitting that other parts fill in.
    struct Hooks {
        std::function<void()> captureReopenList;
        // Answers true when the untitled catalog is held back for the reopen.
        std::function<bool()> untitledHeldBackForReopen;
        std::function<void()> reopenMissing;
        std::function<void()> installQuitHooks;
        // The whole road of a request to quit (the quit questions); unset, the
        // catalogs close without questions and the application ends.
        std::function<void()> quit;
        // The daily time-zone checks and their alerts (tests leave them out:
        // they reach the network).
        std::function<void()> startTimeZoneChecks;
        // The update checker and its alerts (tests leave it out: it reaches the network).
        std::function<void()> startUpdateChecker;
        // The question about a crash or hang report of the last run (tests
        // leave it out: it would ask).
        std::function<void()> offerCrashReport;
    };

    explicit AppDelegate(Environment environment = Environment::system(), QObject* parent = nullptr);
    ~AppDelegate() override;

    Hooks& hooks() { return m_hooks; }
    // The catalogs to reopen at the next launch, followed for the whole run.
    OpenCatalogsList& openCatalogs() { return *m_openCatalogs; }
    // What each catalog's closing is given when the catalog opens.
    CatalogClosing::Hooks& closingHooks() { return m_closingHooks; }
    // Who follows a quit, how it ends and who asks its question, as the launch
    // installed them.
    QuitGate::Hooks& quitHooks() { return m_quitHooks; }
    // What each catalog's user interface is given when the catalog opens.
    CatalogPresenters::Hooks& presenterHooks() { return m_presenterHooks; }
    // The daily time-zone checks of the run, with the application's alerts.
    TimeZoneChecks& timeZoneChecks() { return *m_timeZoneChecks; }
    CatalogDocumentController& controller() { return *m_controller; }
    ZoomKeyMainMenu* mainMenu() const { return m_mainMenu.get(); }
    StartWindow* startWindow() const { return m_startWindow.get(); }

    // --- Launch
    void applicationWillFinishLaunching();
    bool applicationShouldOpenUntitledFile();
    void applicationDidFinishLaunching();
    // Opens the start gate once Full Disk Access is there; the untitled catalog
    // asked for meanwhile is made by the document controller.
    void accessGranted();
    // The whole launch of the process: the first half, the launch's own open
    // request or the untitled catalog, the second half on the next turn.
    void launch(const QStringList& items);

    // --- Open requests
    // Every request, from the command line or a later launch. `done` runs once
    // its catalogs have opened (or failed) and its other files were handed to
    // a catalog.
    void open(const QStringList& items, std::function<void()> done = {});
    void handleInternalURL(const QString& url);
    void handleOpen(const QStringList& items, std::function<void()> done = {});
    void addToFrontmostCatalog(const QStringList& items);
    // The catalog of the front catalog window, or null.
    Catalog* frontmostCatalog() const;
    // Brings the application's front window forward (a later launch asked).
    void activate();

    // What the Settings window reaches of this run.
    SettingsServices settingsServices();

    // --- Close All
    void closeAllCatalogs();
    bool isClosingAll() const;

    // --- Quitting
    // The Quit command and every other request to end.
    void requestQuit();
    // Ends the process after the last clean-up.
    void terminateNow();
    // The last clean-up, once.
    void applicationWillTerminate();
    // The session is ending: the quit questions decide.
    void commitData(QSessionManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installReopenList();
    void updateStartWindow();
    void launchRequestDone();
    void openReopenedCatalog(
        const QString& path, std::function<void(Catalog*, bool, std::exception_ptr)> completion);

    Environment m_environment;
    Hooks m_hooks;
    std::unique_ptr<OpenCatalogsList> m_openCatalogs;
    CatalogClosing::Hooks m_closingHooks;
    QuitGate::Hooks m_quitHooks;
    CatalogPresenters::Hooks m_presenterHooks;
    std::unique_ptr<TimeZoneChecks> m_timeZoneChecks;
    std::unique_ptr<CatalogDocumentController> m_controller;
    std::unique_ptr<ZoomKeyMainMenu> m_mainMenu;
    std::unique_ptr<StartWindow> m_startWindow;
    std::unique_ptr<AppMenuCommands> m_menuCommands;
    std::unique_ptr<CloseAllQueue> m_closeAll;
    std::vector<Subscription> m_cancellables;
    bool m_launched = false;
    bool m_terminated = false;
    // The launch's own open request has not finished: the start window stays
    // away and the reopen of the last run's catalogs waits for it.
    bool m_launchRequestPending = false;
    bool m_reopenAfterLaunchRequest = false;
    // The catalog in front once the launch's request finished; the catalogs
    // reopened from the last run open behind it.
    QPointer<Catalog> m_launchFront;
};

} // namespace vt
