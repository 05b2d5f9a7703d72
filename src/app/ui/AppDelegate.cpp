/*
 * Drives the run through two tables of functions, m_environment for what is asked of the system
 * and m_hooks for steps of launch and quit, each tested for being set before it is called here.
 * launch does its first half at once, hands its items to open or makes an untitled catalog, and
 * queues the second half. Open requests pass from open to handleOpen, which opens the catalogs
 * first and then gives the other files to the front one. Quitting ends in terminateNow, whose
 * clean-up runs once however it is reached.
 */
#include "app/ui/AppDelegate.h"

#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/OpenRouting.h"
#include "app/ThermalLimits.h"
#include "app/ThermalThrottle.h"
#include "app/ui/AppMenuCommands.h"
#include "app/ui/Appearance.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/CatalogIntake.h"
#include "app/ui/ClickToFocus.h"
#include "app/ui/CloseAllQueue.h"
#include "app/ui/DocumentWindow.h"
#include "app/ui/MainMenu.h"
#include "app/ui/QuitGate.h"
#include "app/ui/StartWindow.h"
#include "app/ui/StatusMessageClearing.h"
#include "app/ui/TimeZoneAlerts.h"
#include "app/ui/UpdateAlerts.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "capture/MakerNoteZone.h"
#include "catalog/Catalog.h"
#include "catalog/PackageWrites.h"
#include "help/CrashReport.h"
#include "help/ui/CrashReportPrompt.h"
#include "help/ui/LicenseWindow.h"
#include "library/GridAudioPrefs.h"
#include "library/ImageLibrary.h"
#include "library/Vocabulary.h"
#include "platform/DocumentError.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/UserDefaults.h"
#include "platform/ui/WindowOrder.h"
#include "previews/GridDecodeService.h"
#include "previews/PictureEncoding.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailService.h"
#include "settings/UpdateSettings.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/ui/MultiScreenSlideshow.h"
#include "timezones/TimeZoneData.h"

#include <QApplication>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

namespace vt {

// makeWindow, libraryServices and commitTyping stay unset here. The wiring has to fill them before
// the delegate is constructed, because the constructor moves the environment into a private
// member.
AppDelegate::Environment AppDelegate::Environment::system()
{
    Environment environment;
    environment.fullDiskAccessGranted = [] { return true; };
    environment.runUntilGranted = [] {};
    environment.beep = [] { QApplication::beep(); };
    environment.showLicence = [](const QString& id) { return LicenseWindow::show(id); };
    // Files and folders handed over (command line, a later launch, the file
    // manager): folders are walked, files are added loose and selected when done.
    environment.addItems = [](Catalog& catalog, const QStringList& items) {
        ImageLibrary::AddRequest request;
        request.selectWhenDone = true;
        catalog.library().addSorted(items, request);
    };
    environment.setPictureLimit = [](int limit) { ThumbnailService::shared().setMaxConcurrent(limit); };
    environment.setDecodeCeiling = [](int ceiling) { GridDecodeService::shared().setDecodeCeiling(ceiling); };
    environment.processorCount = [] { return QThread::idealThreadCount(); };
    // exit(), not quit(): quit() first asks every window to close, and the start
    // window answers that by asking to quit, which would cancel it.
    environment.terminate = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    return environment;
}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_openCatalogs(std::make_unique<OpenCatalogsList>())
    , m_timeZoneChecks(std::make_unique<TimeZoneChecks>(TimeZoneData::shared(), TimeZoneAlerts::hooks()))
{
    // The hooks are only stored here and first run during the launch, so a caller can still
    // replace or clear one through hooks() after construction.
    m_hooks.captureReopenList = [this] {
        installReopenList();
        m_openCatalogs->captureAtLaunch();
    };
    m_hooks.untitledHeldBackForReopen = [this] { return m_openCatalogs->refuseUntitledWhileReopening(); };
    m_hooks.reopenMissing = [this] { m_openCatalogs->reopenMissing(); };
    m_hooks.installQuitHooks = [this] {
        QPointer<OpenCatalogsList> list(m_openCatalogs.get());
        m_quitHooks.listeners.started = [list] {
            if (list)
                list->quitStarted();
        };
        m_quitHooks.listeners.cancelled = [list] {
            if (list)
                list->quitCancelled();
        };
        // If the delegate is gone when the quit goes through, the process still ends, but without
        // the clean-up in terminateNow.
        QPointer<AppDelegate> self(this);
        m_quitHooks.terminate = [self] {
            if (self)
                self->terminateNow();
            else
                QCoreApplication::exit(0);
        };
    };
    // m_quitHooks is read when the quit is asked for, so the listeners that the launch installs
    // later, or changes made through quitHooks(), are the ones used.
    m_hooks.quit = [this] { QuitGate::quit(m_quitHooks); };
    m_hooks.startTimeZoneChecks = [this] { m_timeZoneChecks->start(); };
    m_hooks.startUpdateChecker = [] { UpdateAlerts::start(); };
    m_hooks.offerCrashReport = [this] {
        CrashReportPrompt::checkAtLaunch(
            UserDefaults::shared(), CrashReport::folders(), QDateTime::currentDateTimeUtc(), this);
    };
}

// The list gets these hooks in the first launch step, before the document controller exists. Each
// one therefore looks the controller up when it is called, and until then answers as if nothing
// were open: no paths, a count of 0, no catalog.
void AppDelegate::installReopenList()
{
    OpenCatalogsList::Hooks& list = m_openCatalogs->hooks;
    QPointer<AppDelegate> self(this);
    list.openCatalog = [self](const QString& path, OpenCatalogsList::Hooks::OpenCompletion completion) {
        if (!self || !self->m_controller) {
            // The completion runs even though nothing can be opened, so the list is not left
            // waiting for an answer about this path.
            if (completion)
                completion(nullptr, false, std::make_exception_ptr(DocumentError::cancelled()));
            return;
        }
        self->openReopenedCatalog(path, std::move(completion));
    };
    list.openPreread = [self](const Catalog::Preread& preread) -> Catalog* {
        if (!self || !self->m_controller)
            return nullptr;
        std::unique_ptr<Catalog> catalog
            = Catalog::openPreread(preread, std::nullopt, self->m_controller->libraryServices);
        return self->m_controller->adoptOpenedDocument(std::move(catalog), true);
    };
    list.openDocumentPaths = [self] {
        QStringList paths;
        if (self && self->m_controller)
            for (const Catalog* catalog : self->m_controller->documents())
                if (catalog->fileURL())
                    paths << *catalog->fileURL();
        return paths;
    };
    list.openCatalogCount
        = [self] { return self && self->m_controller ? int(self->m_controller->documents().size()) : 0; };
    list.openUntitled = [self] {
        if (self && self->m_controller)
            self->m_controller->newDocument();
    };
    list.frontCatalogLibrary = [self]() -> ImageLibrary* {
        Catalog* front = self ? self->frontmostCatalog() : nullptr;
        return front ? &front->library() : nullptr;
    };
}

void AppDelegate::openReopenedCatalog(
    const QString& path, std::function<void(Catalog*, bool, std::exception_ptr)> completion)
{
    // m_launchFront is null when the launch named no items, when its request left no catalog in
    // front, and again after that catalog has been deleted. The reopened catalog then opens in the
    // ordinary way.
    if (!m_launchFront) {
        m_controller->openDocument(path, true, std::move(completion));
        return;
    }
    // What the command line asked for stays in front of what the last run left open.
    QPointer<AppDelegate> self(this);
    m_controller->openDocument(path, false,
        [self, completion = std::move(completion)](
            Catalog* document, bool alreadyOpen, std::exception_ptr error) {
            if (self && document) {
                if (QWidget* window = self->m_controller->windowOf(document))
                    window->show();
                // The launch's catalog may have been closed while this file was opening, so the
                // guarded pointer is read again; if it is null, the reopened catalog comes to the
                // front itself.
                self->m_controller->bringToFront(self->m_launchFront ? *self->m_launchFront : *document);
            }
            if (completion)
                completion(document, alreadyOpen, error);
        });
}

AppDelegate::~AppDelegate()
{
    // The menu commands and the Close All queue were built with references to the controller, so
    // they go before it.
    m_menuCommands.reset();
    m_closeAll.reset();
    // The start window is destroyed only after this body, with the other members. Its last events
    // must not reach eventFilter while the delegate is being taken apart.
    if (m_startWindow)
        m_startWindow->removeEventFilter(this);
    // reset clears the pointer before it destroys the controller, so hooks called from the closing
    // documents find no controller and answer as if none were open. The catalog list and the menu
    // still exist at this point.
    m_controller.reset();
}

// --- Launch

void AppDelegate::applicationWillFinishLaunching()
{
    // 1. Which catalogs this launch reopens.
    if (m_hooks.captureReopenList)
        m_hooks.captureReopenList();

    // 2. The one document controller.
    m_controller = std::make_unique<CatalogDocumentController>();
    CatalogDocumentController* controller = m_controller.get();
    controller->makeWindow = m_environment.makeWindow;
    controller->libraryServices = m_environment.libraryServices;
    // Both signals lead to the same function, which works out from the current state whether the
    // start window is wanted, so their order does not matter.
    connect(controller, &CatalogDocumentController::catalogOpened, this, [this] { updateStartWindow(); });
    connect(controller, &CatalogDocumentController::lastCatalogClosed, this, [this] { updateStartWindow(); });
    QPointer<AppDelegate> self(this);
    CatalogIntake::install(*controller, *m_openCatalogs, m_closingHooks, m_presenterHooks,
        m_environment.commitTyping,
        // On Linux each window carries the menu bar.
        [self](DocumentWindow& window) {
            // The menu is built only in step 6. Looking it up for each window lets this callback
            // be installed before that.
            if (self && self->m_mainMenu)
                self->m_mainMenu->attach(&window);
        });
    m_closeAll = std::make_unique<CloseAllQueue>(*controller);

    // 3. The quit hooks.
    if (m_hooks.installQuitHooks)
        m_hooks.installQuitHooks();

    // 4. Full Disk Access.
    if (!m_environment.fullDiskAccessGranted || m_environment.fullDiskAccessGranted())
        UserDefaults::shared().remove(QStringLiteral("VT.fda.reopenAttempted"));
    else
        FullDiskAccessGate::close();

    // 5. Registered defaults.
    UserDefaults::shared().registerDefaults(GridAudioPrefs::registrationDefaults());
    UserDefaults::shared().registerDefaults(UpdateSettings::registrationDefaults());
    UserDefaults::shared().registerDefaults(SlideshowPrefs::registrationDefaults());

    // 6. The main menu, carried by every catalog window and the start window;
    // its commands clear the front catalog's action message.
    m_mainMenu = MainMenu::build();
    // The subscription is kept in m_cancellables, which lives as long as the delegate.
    m_cancellables.push_back(StatusMessageClearing::followCommands(*m_mainMenu));
    AppMenuCommands::Actions actions;
    actions.closeAll = [self] {
        if (self)
            self->closeAllCatalogs();
    };
    actions.internalLink = [self](const QString& url) {
        if (self)
            self->handleInternalURL(url);
    };
    actions.quit = [self] {
        if (self)
            self->requestQuit();
    };
    m_menuCommands = std::make_unique<AppMenuCommands>(
        *controller, *m_openCatalogs, *m_mainMenu, *m_timeZoneChecks, std::move(actions));

    // 7. Always dark.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Appearance::applyDark(*application);

    // Otherwise Qt would end the application with its last window, and closing the last catalog
    // would skip the quit questions instead of bringing up the start window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Catches an exit that does not come through terminateNow. After one that does, the clean-up
    // has already run and m_terminated makes this second call return at once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { commitData(manager); });
}

// True tells launch to make the untitled catalog itself. The reopen is asked about first, so that
// a launch which brings catalogs back leaves no wish for an untitled one at the closed gate.
bool AppDelegate::applicationShouldOpenUntitledFile()
{
    if (m_hooks.untitledHeldBackForReopen && m_hooks.untitledHeldBackForReopen())
        return false;
    if (FullDiskAccessGate::isOpen())
        return true;
    FullDiskAccessGate::setWantsUntitledCatalog(true);
    return false;
}

void AppDelegate::applicationDidFinishLaunching()
{
    ClickToFocus::install();
    StatusMessageClearing::install();
    PictureEncoding::refreshFlattenBackground();
    if (m_hooks.startTimeZoneChecks)
        m_hooks.startTimeZoneChecks();
    if (m_hooks.startUpdateChecker)
        m_hooks.startUpdateChecker();
    if (m_hooks.offerCrashReport)
        m_hooks.offerCrashReport();

    QPointer<AppDelegate> self(this);
    // One second after this half of the launch the last run's catalogs come back. If the launch's
    // own request is still busy, only a flag is set, and launchRequestDone does the reopening.
    QTimer::singleShot(1000, this, [self] {
        if (!self)
            return;
        if (self->m_launchRequestPending) {
            self->m_reopenAfterLaunchRequest = true;
            return;
        }
        if (self->m_hooks.reopenMissing)
            self->m_hooks.reopenMissing();
    });

    // The limits of picture work follow the thermal tier, from now on.
    ThermalThrottle& throttle = ThermalThrottle::shared();
    throttle.start();
    m_cancellables.push_back(throttle.workTier().tier.subscribe([self](ThermalThrottle::Tier tier) {
        // The hop through qApp applies the limit on a later turn in the application's thread,
        // whichever thread reported the tier. The delegate may be gone by then, hence the check
        // inside.
        QTimer::singleShot(0, qApp, [self, tier] {
            if (self && self->m_environment.setPictureLimit)
                self->m_environment.setPictureLimit(ThermalLimits::pictureMaking(tier));
        });
    }));
    m_cancellables.push_back(throttle.workTier().tier.subscribe([self](ThermalThrottle::Tier tier) {
        QTimer::singleShot(0, qApp, [self, tier] {
            if (!self || !self->m_environment.setDecodeCeiling)
                return;
            // The ceiling depends on the processor count as well as the tier; with no function to
            // ask, one processor is assumed.
            const int processors
                = self->m_environment.processorCount ? self->m_environment.processorCount() : 1;
            self->m_environment.setDecodeCeiling(ThermalLimits::tileDecoding(tier, processors));
        });
    }));

    if (FullDiskAccessGate::isOpen())
        return;
    // runUntilGranted holds this turn until it returns, and the gate opens straight afterwards, so
    // it may return only once access is there. Requests held meanwhile are waiting for that
    // opening.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_environment.runUntilGranted)
            self->m_environment.runUntilGranted();
        self->accessGranted();
    });
}

void AppDelegate::accessGranted()
{
    // Without a controller the gate opens with no callbacks. Otherwise it is given the means to
    // see whether a document is already open and to make a new one.
    CatalogDocumentController* controller = m_controller.get();
    if (!controller) {
        FullDiskAccessGate::open();
        return;
    }
    FullDiskAccessGate::open(
        { [controller] { return controller->hasDocuments(); }, [controller] { controller->newDocument(); } });
}

void AppDelegate::launch(const QStringList& items)
{
    applicationWillFinishLaunching();
    QPointer<AppDelegate> self(this);
    if (!items.isEmpty()) {
        // Has to be set before open, which can call back before it returns, for example when every
        // item is an internal link. Set afterwards, the flag would stay true and keep both the
        // start window and the reopening away for good.
        m_launchRequestPending = true;
        open(items, [self] {
            if (self)
                self->launchRequestDone();
        });
    } else if (applicationShouldOpenUntitledFile()) {
        m_controller->openUntitledDocumentAndDisplay(true);
    }
    updateStartWindow();
    m_launched = true;
    // The second half waits for the event loop, so launch returns to its caller first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->applicationDidFinishLaunching();
    });
}

void AppDelegate::launchRequestDone()
{
    m_launchRequestPending = false;
    // Taken before the reopening below, because openReopenedCatalog uses it to decide which
    // catalog stays in front.
    m_launchFront = frontmostCatalog();
    updateStartWindow();
    // Two orders are possible. A request done after 300 ms finds the flag false and leaves the
    // reopening to the one-second timer; one done after 1500 ms finds it true and reopens here.
    // The exchange clears the flag, so it is used once.
    if (std::exchange(m_reopenAfterLaunchRequest, false) && m_hooks.reopenMissing)
        m_hooks.reopenMissing();
}

void AppDelegate::updateStartWindow()
{
    // The start window is wanted only after the controller exists, with no document open and no
    // launch request running. It is made the first time it is wanted and afterwards only hidden
    // and shown, so its menu and event filter are attached once.
    const bool wanted = m_environment.showsStartWindow && m_controller && !m_controller->hasDocuments()
        && !m_launchRequestPending;
    if (wanted && !m_startWindow) {
        m_startWindow = std::make_unique<StartWindow>();
        m_mainMenu->attach(m_startWindow.get());
        m_startWindow->installEventFilter(this);
    }
    if (!m_startWindow)
        return;
    if (wanted)
        m_startWindow->bringToFront();
    else
        m_startWindow->hide();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_startWindow.get() && event->type() == QEvent::Close) {
        // The start window only carries the menu; closing it from the window
        // manager ends the application, as nothing else would show it again.
        event->ignore();
        // Only a close that comes from the window system is spontaneous; one made by the program
        // is refused without quitting. The quit waits a turn so that this close event is finished
        // first.
        if (event->spontaneous())
            QTimer::singleShot(0, this, [this] { requestQuit(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::activate()
{
    // A catalog window has precedence over the start window. With neither, as while the launch's
    // request is still opening its first catalog, nothing happens.
    if (Catalog* front = frontmostCatalog()) {
        m_controller->bringToFront(*front);
        return;
    }
    if (m_startWindow && m_startWindow->isVisible())
        m_startWindow->bringToFront();
}

// --- Open requests

void AppDelegate::open(const QStringList& items, std::function<void()> done)
{
    // Internal links are answered at once, even while the gate is closed, because they need no
    // access to files. Everything else is collected and handled as one request.
    QStringList rest;
    for (const QString& item : items) {
        if (OpenRouting::isInternalURL(item))
            handleInternalURL(item);
        else
            rest << item;
    }
    if (rest.isEmpty()) {
        if (done)
            done();
        return;
    }
    if (!FullDiskAccessGate::isOpen()) {
        QPointer<AppDelegate> self(this);
        // The items and the callback travel with the held request. If the delegate is gone when
        // the gate opens, the request is dropped and done does not run.
        FullDiskAccessGate::hold([self, rest, done = std::move(done)] {
            if (self)
                self->handleOpen(rest, done);
        });
        return;
    }
    handleOpen(rest, std::move(done));
}

void AppDelegate::handleInternalURL(const QString& url)
{
    // The beep answers every link that shows nothing: one that names no licence, and one whose
    // identifier showLicence does not know.
    if (const std::optional<QString> id = OpenRouting::licenceIdentifier(url))
        if (m_environment.showLicence && m_environment.showLicence(*id))
            return;
    if (m_environment.beep)
        m_environment.beep();
}

void AppDelegate::handleOpen(const QStringList& items, std::function<void()> done)
{
    const OpenRouting::Sorted sorted = OpenRouting::sort(items);
    const QStringList others = sorted.others;
    if (sorted.catalogs.isEmpty()) {
        addToFrontmostCatalog(others);
        if (done)
            done();
        return;
    }
    // The count starts at the full number before the first open, since a completion may arrive at
    // once. With two catalogs and one photo, the first completion takes it from 2 to 1 and
    // returns; the second reaches 0, adds the photo and calls done.
    auto countdown = std::make_shared<qsizetype>(sorted.catalogs.size());
    QPointer<AppDelegate> self(this);
    for (const QString& path : sorted.catalogs) {
        m_controller->openDocument(
            path, true, [self, countdown, others, done](Catalog*, bool, std::exception_ptr error) {
                if (self)
                    self->m_controller->presentUnlessCancelled(error);
                // A failed or cancelled catalog counts down too, so one bad path cannot hold back
                // the other files or the callback.
                if (--*countdown != 0 || !self)
                    return;
                // The front catalog is looked up only now, after all the opens have answered, so
                // the files go to whichever catalog is in front at the end.
                self->addToFrontmostCatalog(others);
                if (done)
                    done();
            });
    }
}

Catalog* AppDelegate::frontmostCatalog() const
{
    // Windows that belong to no catalog, such as the start window, are passed over. Before the
    // controller exists the answer is null.
    for (QWidget* window : WindowOrder::shared().orderedWindows())
        if (Catalog* catalog = m_controller ? m_controller->documentOf(window) : nullptr)
            return catalog;
    return nullptr;
}

void AppDelegate::addToFrontmostCatalog(const QStringList& items)
{
    // Returning here keeps a request that held only catalogs from creating an untitled one or
    // changing the window order.
    if (items.isEmpty())
        return;
    Catalog* catalog = frontmostCatalog();
    if (!catalog)
        catalog = m_controller->openUntitledDocumentAndDisplay(true);
    // With no catalog to take them, the items are dropped with a beep; handleOpen still calls its
    // callback afterwards.
    if (!catalog) {
        if (m_environment.beep)
            m_environment.beep();
        return;
    }
    m_controller->bringToFront(*catalog);
    if (m_environment.addItems)
        m_environment.addItems(*catalog, items);
}

SettingsServices AppDelegate::settingsServices()
{
    // The controller goes over as a pointer, which is null before the launch, while the time-zone
    // checks exist from construction on.
    return AppMenuCommands::settingsServices(m_controller.get(), *m_timeZoneChecks);
}

// --- Close All

void AppDelegate::closeAllCatalogs()
{
    // The queue is made during the launch; before that the command does nothing and isClosingAll
    // answers false.
    if (m_closeAll)
        m_closeAll->closeAll();
}

bool AppDelegate::isClosingAll() const
{
    return m_closeAll && m_closeAll->isClosing();
}

// --- Quitting

void AppDelegate::requestQuit()
{
    // A show on all screens ends first, and stays ended if the quit is cancelled.
    MultiScreenSlideshow::shared().teardown();
    // The constructor sets this hook, so the part below runs only when a caller has cleared it.
    if (m_hooks.quit) {
        m_hooks.quit();
        return;
    }
    // Without the quit questions: every catalog closes as its close button
    // would close it, staying on the list to reopen, then the application ends.
    m_openCatalogs->quitStarted();
    for (Catalog* catalog : m_controller->documents())
        m_controller->closeDocument(*catalog);
    terminateNow();
}

void AppDelegate::terminateNow()
{
    // The clean-up comes before the request to end, because terminate may be replaced or unset and
    // need not lead to aboutToQuit.
    applicationWillTerminate();
    if (m_environment.terminate)
        m_environment.terminate();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before the work starts, so that a call arriving meanwhile returns at once. commitData
    // reads the flag too and then leaves the session alone.
    m_terminated = true;
    // The items of the catalogs closing now are not freed one by one: the
    // process ends.
    ReleaseElsewhere::endOfProcess();
    // Writes into packages may still be on their way; the process ends anyway
    // after the limit.
    PackageWrites::waitBeforeQuitting(std::chrono::seconds(3));
    MakerNoteZone::endOfRun();
    PreviewCopy::shared().endOfRun();
    Vocabulary::shared().saveAtQuit();
}

// With no catalog open there is nothing to ask, and the session may end undisturbed. Otherwise its
// end is cancelled where interaction is allowed, which gives the user time to answer; where it is
// not, the quit is requested all the same.
void AppDelegate::commitData(QSessionManager& manager)
{
    if (m_terminated || !m_controller || !m_controller->hasDocuments())
        return;
    // The session waits for the quit questions; they end the application
    // themselves once every catalog has answered.
    if (manager.allowsInteraction())
        manager.cancel();
    // Queued, so that the session manager gets its answer from this handler before any question
    // opens.
    QTimer::singleShot(0, this, [this] { requestQuit(); });
}

} // namespace vt
