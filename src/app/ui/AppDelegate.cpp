#include "app/ui/AppDelegate.h"

#include "adding/AddWords.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/OpenRouting.h"
#include "app/ShellWords.h"
#include "app/ThermalLimits.h"
#include "app/ThermalThrottle.h"
#include "app/ui/Appearance.h"
#include "app/ui/ApplicationCommands.h"
#include "app/ui/CatalogClosing.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClickToFocus.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/DocumentWindow.h"
#include "app/ui/InUseKeeper.h"
#include "app/ui/MainMenu.h"
#include "app/ui/QuitGate.h"
#include "app/ui/StartWindow.h"
#include "app/ui/StatusMessageClearing.h"
#include "app/ui/TimeZoneAlerts.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "capture/MakerNoteZone.h"
#include "catalog/Catalog.h"
#include "catalog/PackageWrites.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogPresenters.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "content/ui/Symbols.h"
#include "fileops/NameClashMemory.h"
#include "filestate/RefusalText.h"
#include "help/CrashReport.h"
#include "help/ui/AboutWindow.h"
#include "help/ui/CrashReportPrompt.h"
#include "help/ui/HelpWindow.h"
#include "help/ui/LicenseWindow.h"
#include "library/GridAudioPrefs.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "library/Vocabulary.h"
#include "map/ui/MapFollowedWindow.h"
#include "map/ui/MapWindowController.h"
#include "platform/DocumentError.h"
#include "platform/MenuText.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/WindowOrder.h"
#include "previews/GridDecodeService.h"
#include "previews/PictureEncoding.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailService.h"
#include "settings/UpdateChecker.h"
#include "settings/UpdateSettings.h"
#include "settings/ui/SettingsWindow.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/SlideshowRegistry.h"
#include "slideshow/ui/MultiScreenSlideshow.h"
#include "slideshow/ui/SlideshowKeyFilter.h"
#include "slideshow/ui/SlideshowMusicPlayer.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowVideoPlayers.h"
#include "window/RefusalNotice.h"
#include "window/RotationCatalogOnlyNotice.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

namespace vt {

namespace {

AppDelegate*& sharedDelegate()
{
    static AppDelegate* delegate = nullptr;
    return delegate;
}

const QString kOpenAction = QStringLiteral("openDocument:");
const QString kNewAction = QStringLiteral("newDocument:");
const QString kSaveAction = QStringLiteral("saveDocument:");
const QString kSaveAsAction = QStringLiteral("saveDocumentAs:");
const QString kCloseAllAction = QStringLiteral("closeAllCatalogs:");
const QString kPreferencesAction = QStringLiteral("showPreferences:");
const QString kCheckForUpdatesAction = QStringLiteral("checkForUpdates:");

// A window-modal dialog on the window: the sheet of the catalog.
bool hasSheet(QWidget* window)
{
    for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

// The key window when it is a catalog window.
QWidget* keyCatalogWindow()
{
    QWidget* window = CommandRouter::keyWindow();
    return CatalogWindowRole::of(window) ? window : nullptr;
}

// Save and Save As of the key window's catalog.
class DocumentCommands : public CommandResponder {
public:
    DocumentCommands(CatalogDocumentController& controller, OpenCatalogsList& openCatalogs)
        : m_controller(controller)
        , m_openCatalogs(openCatalogs)
    {
    }

    bool answers(const QString& action) const override
    {
        return action == kSaveAction || action == kSaveAsAction;
    }

    bool validateMenuItem(MenuItemState& item) override
    {
        QWidget* window = keyCatalogWindow();
        Catalog* catalog = m_controller.documentOf(window);
        if (!catalog) {
            item.enabled = false;
        } else if (item.action == kSaveAction) {
            const bool generic = catalog->isDocumentEdited() || !catalog->fileURL();
            item.enabled = catalog->saveCommandEnabled(generic, hasSheet(window));
        } else {
            item.enabled = !hasSheet(window);
        }
        return item.enabled;
    }

    void perform(const MenuItemState& item) override
    {
        Catalog* catalog = m_controller.documentOf(keyCatalogWindow());
        if (!catalog)
            return;
        QPointer<Catalog> weak(catalog);
        QPointer<CatalogDocumentController> controller(&m_controller);
        QPointer<OpenCatalogsList> list(&m_openCatalogs);
        const std::optional<QString> previous = catalog->fileURL();
        const Document::DidSave noteRecent = [weak, controller, list, previous](bool saved) {
            if (!saved || !weak)
                return;
            if (list)
                list->saved(*weak, previous);
            if (controller && weak->fileURL())
                controller->noteNewRecentDocument(*weak->fileURL());
        };
        if (item.action == kSaveAction)
            catalog->saveDocument(noteRecent);
        else
            catalog->saveDocumentAs(noteRecent);
    }

private:
    CatalogDocumentController& m_controller;
    OpenCatalogsList& m_openCatalogs;
};

// New and Open… of the document controller.
class ControllerCommands : public CommandResponder {
public:
    explicit ControllerCommands(CatalogDocumentController& controller)
        : m_controller(controller)
    {
    }

    bool answers(const QString& action) const override
    {
        return action == kNewAction || action == kOpenAction;
    }

    void perform(const MenuItemState& item) override
    {
        if (item.action == kNewAction)
            m_controller.newDocument();
        else
            m_controller.openDocumentWithPanel();
    }

private:
    CatalogDocumentController& m_controller;
};

} // namespace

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

AppDelegate* AppDelegate::shared()
{
    return sharedDelegate();
}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_openCatalogs(std::make_unique<OpenCatalogsList>())
{
    if (!sharedDelegate())
        sharedDelegate() = this;
    m_hooks.captureReopenList = [this] {
        installReopenList();
        m_openCatalogs->captureAtLaunch();
    };
    m_hooks.untitledHeldBackForReopen = [this] { return m_openCatalogs->refuseUntitledWhileReopening(); };
    m_hooks.reopenMissing = [this] { m_openCatalogs->reopenMissing(); };
    m_hooks.installQuitHooks = [this] {
        QPointer<OpenCatalogsList> list(m_openCatalogs.get());
        QuitGate::onQuitStarted() = [list] {
            if (list)
                list->quitStarted();
        };
        QuitGate::onQuitCancelled() = [list] {
            if (list)
                list->quitCancelled();
        };
        QPointer<AppDelegate> self(this);
        QuitGate::terminate() = [self] {
            if (self)
                self->terminateNow();
            else
                QCoreApplication::exit(0);
        };
    };
    m_hooks.quit = [] { QuitGate::quit(); };
    m_hooks.startTimeZoneChecks = [] { TimeZoneAlerts::start(); };
    m_hooks.startUpdateChecker = [this] { startUpdateChecker(); };
    m_hooks.offerCrashReport = [this] {
        CrashReportPrompt::checkAtLaunch(
            UserDefaults::shared(), CrashReport::folders(), QDateTime::currentDateTimeUtc(), this);
    };
}

void AppDelegate::installReopenList()
{
    OpenCatalogsList::Hooks& list = m_openCatalogs->hooks;
    QPointer<AppDelegate> self(this);
    list.openCatalog = [self](const QString& path, OpenCatalogsList::Hooks::OpenCompletion completion) {
        if (!self || !self->m_controller) {
            if (completion)
                completion(nullptr, false, std::make_exception_ptr(DocumentError::cancelled()));
            return;
        }
        self->openReopenedCatalog(path, std::move(completion));
    };
    list.openPreread = [self](const Catalog::Preread& preread) -> Catalog* {
        std::unique_ptr<Catalog> catalog = Catalog::openPreread(preread, std::nullopt);
        return self && self->m_controller ? self->m_controller->adoptOpenedDocument(std::move(catalog), true)
                                          : nullptr;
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
                self->m_controller->bringToFront(self->m_launchFront ? *self->m_launchFront : *document);
            }
            if (completion)
                completion(document, alreadyOpen, error);
        });
}

void AppDelegate::installCatalogPresenters()
{
    CatalogDocumentController* controller = m_controller.get();
    // The in-use check comes first when a catalog has opened, ahead of the
    // newer-version note and the unfinished-add question.
    QPointer<CatalogDocumentController> weakController(controller);
    const std::function<void(Catalog&)> checkInUse = [weakController](Catalog& catalog) {
        if (!weakController)
            return;
        QPointer<Catalog> weak(&catalog);
        InUseKeeper::checkOnOpen(catalog, weakController->windowOf(&catalog), [weakController, weak] {
            if (weakController && weak)
                weakController->closeDocument(*weak);
        });
    };
    // Each catalog taken in gets its closing hooks, the checks that follow its
    // opening and the catalog's user interface.
    controller->documentAdded = [this, checkInUse](Catalog& catalog) {
        CatalogClosing::of(catalog).hooks = m_closingHooks;
        catalog.openingFinished = checkInUse;
        CatalogPresenters::install(catalog);
    };
    CatalogErrorAlert::openDocument()
        = [weakController](const QString& path, CatalogErrorAlert::OpenFinished finished) {
              if (!weakController) {
                  if (finished)
                      finished(std::make_exception_ptr(DocumentError::cancelled()));
                  return;
              }
              weakController->openDocument(path, true, [finished](Catalog*, bool, std::exception_ptr error) {
                  if (finished)
                      finished(error);
              });
          };
    controller->presentOpenError
        = [](const DocumentError& error) { CatalogErrorAlert::presentOpenError(error); };
    // On Linux each window carries the menu bar.
    controller->windowMade = [this](DocumentWindow& window) {
        if (m_mainMenu)
            m_mainMenu->attach(&window);
    };
    OpenCatalogsList* list = m_openCatalogs.get();
    controller->keepInRecent = [list](const QString& path) {
        const ReopenModel::Whereabouts w = list->whereabouts(OpenCatalogsList::standardPath(path));
        return w == ReopenModel::Whereabouts::here || w == ReopenModel::Whereabouts::driveNotConnected;
    };
    controller->mayRestore = [list](const QString& path) { return list->mayRestore(path); };
    connect(controller, &CatalogDocumentController::catalogOpened, this, [list](Catalog* catalog) {
        QPointer<Catalog> weak(catalog);
        QPointer<OpenCatalogsList> guard(list);
        QTimer::singleShot(0, qApp, [weak, guard] {
            if (weak && guard)
                guard->opened(*weak);
        });
    });
    // Closing a catalog asks its questions; the controller makes the final close.
    // Each catalog's closing gets these hooks when the controller takes it in.
    CatalogClosing::Hooks& closing = m_closingHooks;
    closing.frameworkClose = [weakController](Catalog& catalog) {
        if (weakController)
            weakController->finalClose(catalog);
    };
    closing.showWindows = [weakController](Catalog& catalog) {
        if (weakController)
            weakController->bringToFront(catalog);
    };
    // "Embed and Save" writes every pending annotation into the files before the save.
    closing.embedPending
        = [](ImageLibrary& library, std::function<void(QList<ClosePrompts::EmbedFailure>)> reply) {
              library.embedAllPending([reply = std::move(reply)](ImageLibrary::EmbedOutcome outcome) {
                  QList<ClosePrompts::EmbedFailure> failures;
                  for (const ImageLibrary::EmbedFailure& failure : std::as_const(outcome.failures))
                      failures.append({ failure.url, failure.message });
                  reply(failures);
              });
          };
    ClosePrompts::embedFailureText() = [](const QList<ClosePrompts::EmbedFailure>& failures) {
        QStringList messages;
        for (const ClosePrompts::EmbedFailure& failure : failures)
            messages << failure.second;
        QStringList paragraphs;
        if (const std::optional<EmbedStall::Summary> stalled = EmbedStall::summary(failures))
            paragraphs << stalled->message;
        const QString rest = RefusalText::result(RefusalText::Action::embed, 0, messages).text;
        if (!rest.isEmpty())
            paragraphs << rest;
        return paragraphs.join(QStringLiteral("\n\n"));
    };
    // Text being typed in the info pane is stored before the close questions.
    closing.commitTyping = m_environment.commitTyping;
    // A close is noted in the open-catalogs list.
    closing.noteClosed = [guard = QPointer<OpenCatalogsList>(list)](Catalog& catalog) {
        if (guard)
            guard->closed(catalog);
    };
    controller->closeQuestions = [](Catalog& catalog, std::function<void(bool)> reply) {
        CatalogClosing::of(catalog).canClose(std::move(reply));
    };
    controller->ordinaryClose = [](Catalog& catalog) { CatalogClosing::of(catalog).close(); };
    controller->quitApproved = [] { return QuitGate::approved(); };
    controller->startQuitQuestions = [] { QuitGate::startQuestions(); };
    connect(controller, &CatalogDocumentController::closingWithoutQuestions, this,
        [list](Catalog* catalog) { list->closed(*catalog); });
}

AppDelegate::~AppDelegate()
{
    CommandRouter& router = CommandRouter::shared();
    router.setProvider(CommandRouter::Stage::document, {});
    router.setProvider(CommandRouter::Stage::documentController, {});
    m_applicationCommands.reset();
    FullDiskAccessGate::documentSide() = {};
    if (m_startWindow)
        m_startWindow->removeEventFilter(this);
    m_controller.reset();
    if (sharedDelegate() == this)
        sharedDelegate() = nullptr;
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
    FullDiskAccessGate::documentSide() = { [controller] { return controller->hasDocuments(); },
        [controller] { controller->newDocument(); } };
    connect(controller, &CatalogDocumentController::catalogOpened, this, [this] { updateStartWindow(); });
    connect(controller, &CatalogDocumentController::lastCatalogClosed, this, [this] { updateStartWindow(); });
    installCatalogPresenters();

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

    // 6. The main menu, carried by every catalog window and the start window.
    m_mainMenu = MainMenu::build();
    installCommands();
    installOpenRecentMenu();

    // 7. Always dark.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Appearance::applyDark(*application);

    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { commitData(manager); });
}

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
        QTimer::singleShot(0, qApp, [self, tier] {
            if (self && self->m_environment.setPictureLimit)
                self->m_environment.setPictureLimit(ThermalLimits::pictureMaking(tier));
        });
    }));
    m_cancellables.push_back(throttle.workTier().tier.subscribe([self](ThermalThrottle::Tier tier) {
        QTimer::singleShot(0, qApp, [self, tier] {
            if (!self || !self->m_environment.setDecodeCeiling)
                return;
            const int processors
                = self->m_environment.processorCount ? self->m_environment.processorCount() : 1;
            self->m_environment.setDecodeCeiling(ThermalLimits::tileDecoding(tier, processors));
        });
    }));

    if (FullDiskAccessGate::isOpen())
        return;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_environment.runUntilGranted)
            self->m_environment.runUntilGranted();
        FullDiskAccessGate::open();
    });
}

void AppDelegate::launch(const QStringList& items)
{
    applicationWillFinishLaunching();
    QPointer<AppDelegate> self(this);
    if (!items.isEmpty()) {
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
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->applicationDidFinishLaunching();
    });
}

void AppDelegate::launchRequestDone()
{
    m_launchRequestPending = false;
    m_launchFront = frontmostCatalog();
    updateStartWindow();
    if (std::exchange(m_reopenAfterLaunchRequest, false) && m_hooks.reopenMissing)
        m_hooks.reopenMissing();
}

// --- Menus and commands

void AppDelegate::installCommands()
{
    CommandRouter& router = CommandRouter::shared();
    m_documentCommands = std::make_unique<DocumentCommands>(*m_controller, *m_openCatalogs);
    m_controllerCommands = std::make_unique<ControllerCommands>(*m_controller);
    CommandResponder* documentCommands = m_documentCommands.get();
    CommandResponder* controllerCommands = m_controllerCommands.get();
    router.setProvider(CommandRouter::Stage::document, [documentCommands]() -> CommandResponder* {
        return keyCatalogWindow() ? documentCommands : nullptr;
    });
    router.setProvider(
        CommandRouter::Stage::documentController, [controllerCommands] { return controllerCommands; });
    QPointer<AppDelegate> self(this);
    m_applicationCommands = std::make_unique<ApplicationCommands>(router);
    m_applicationCommands->setHandler(kCloseAllAction, [self](const MenuItemState&) {
        if (self)
            self->closeAllCatalogs();
    });
    m_applicationCommands->setHandler(kPreferencesAction, [self](const MenuItemState&) {
        if (self)
            self->showPreferences();
    });
    m_applicationCommands->setHandler(
        kCheckForUpdatesAction, [](const MenuItemState&) { UpdateChecker::shared().checkForUpdates(); });
    // The Map command of the application acts for the front catalog window.
    m_applicationCommands->setHandler(QStringLiteral("toggleMapWindow:"), [](const MenuItemState&) {
        if (MapFollowedWindow* front = MapFollowedWindow::of(ApplicationCommands::frontCatalogWindow()))
            MapWindowController::toggle(front);
    });
    m_applicationCommands->mapShownFor = [](QWidget* catalogWindow) {
        MapFollowedWindow* catalog = MapFollowedWindow::of(catalogWindow);
        return catalog && MapWindowController::isShowingMap(catalog);
    };
    installSlideshowCommands();
    m_applicationCommands->setHandler(QStringLiteral("showAboutPanel:"), [self](const MenuItemState&) {
        if (self)
            self->showAboutPanel();
    });
    m_applicationCommands->setHandler(
        QStringLiteral("showUserGuide:"), [](const MenuItemState&) { HelpWindow::show(); });
    m_applicationCommands->setQuitHandler([self] {
        if (self)
            self->requestQuit();
    });
}

SettingsServices AppDelegate::settingsServices()
{
    SettingsServices services = SettingsServices::shared();
    services.thisRun.showRotationNoticeAgain = [] { RotationCatalogOnlyNotice::shownThisSession() = false; };
    services.thisRun.forgetSilencedRefusals = [] { RefusalNotice::thisSession().clear(); };
    services.thisRun.forgetNameClashAnswer = [] { NameClashMemory::forget(UserDefaults::shared()); };
    QPointer<AppDelegate> self(this);
    services.catalogs = [self] {
        QList<GPSDevicesCounter::Source> sources;
        if (!self || !self->m_controller)
            return sources;
        for (Catalog* catalog : self->m_controller->documents()) {
            ImageLibrary& library = catalog->library();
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

void AppDelegate::showPreferences()
{
    SettingsWindow::show(settingsServices());
}

void AppDelegate::startUpdateChecker()
{
    UpdateChecker& checker = UpdateChecker::shared();
    checker.present = [](const UpdateChecker::Alert& alert) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vantorelle"), alert.message,
            QMessageBox::Ok, QApplication::activeWindow());
        box.setInformativeText(alert.informative);
        box.exec();
    };
    checker.start();
}

void AppDelegate::showAboutPanel()
{
    QPointer<AppDelegate> self(this);
    AboutWindow::show([self](const QUrl& url) {
        if (self)
            self->handleInternalURL(url.toString());
    });
}

void AppDelegate::installOpenRecentMenu()
{
    QAction* openItem = m_mainMenu->item(kOpenAction);
    auto* fileMenu = openItem ? qobject_cast<QMenu*>(openItem->parent()) : nullptr;
    if (!fileMenu)
        return;
    const QList<QAction*> actions = fileMenu->actions();
    const qsizetype at = actions.indexOf(openItem);
    QAction* before = at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    auto* recent = new QMenu(ShellWords::openRecent(), fileMenu);
    fileMenu->insertMenu(before, recent);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillOpenRecentMenu(recent); });
    fillOpenRecentMenu(recent);
}

void AppDelegate::fillOpenRecentMenu(QMenu* menu)
{
    menu->clear();
    const QStringList paths = m_controller->recentDocumentURLs();
    QPointer<AppDelegate> self(this);
    for (const QString& path : paths) {
        QAction* item = menu->addAction(MenuText::escaped(QFileInfo(path).completeBaseName()));
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [self, path] {
            if (!self)
                return;
            self->m_controller->openDocument(path, true, [self](Catalog*, bool, std::exception_ptr error) {
                if (self)
                    self->presentOpenError(error);
            });
        });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(ShellWords::clearMenu());
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [self] {
        if (self)
            self->m_controller->clearRecentDocuments();
    });
}

void AppDelegate::updateStartWindow()
{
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
        if (event->spontaneous())
            QTimer::singleShot(0, this, [this] { requestQuit(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::activate()
{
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
    auto countdown = std::make_shared<qsizetype>(sorted.catalogs.size());
    QPointer<AppDelegate> self(this);
    for (const QString& path : sorted.catalogs) {
        m_controller->openDocument(
            path, true, [self, countdown, others, done](Catalog*, bool, std::exception_ptr error) {
                if (self)
                    self->presentOpenError(error);
                if (--*countdown != 0 || !self)
                    return;
                self->addToFrontmostCatalog(others);
                if (done)
                    done();
            });
    }
}

void AppDelegate::presentOpenError(std::exception_ptr error)
{
    if (!error || CatalogDocumentController::isUserCancelled(error) || !m_controller->presentOpenError)
        return;
    m_controller->presentOpenError(CatalogDocumentController::openError(error));
}

Catalog* AppDelegate::frontmostCatalog() const
{
    for (QWidget* window : WindowOrder::shared().orderedWindows())
        if (Catalog* catalog = m_controller ? m_controller->documentOf(window) : nullptr)
            return catalog;
    return nullptr;
}

void AppDelegate::addToFrontmostCatalog(const QStringList& items)
{
    if (items.isEmpty())
        return;
    Catalog* catalog = frontmostCatalog();
    if (!catalog)
        catalog = m_controller->openUntitledDocumentAndDisplay(true);
    if (!catalog) {
        if (m_environment.beep)
            m_environment.beep();
        return;
    }
    m_controller->bringToFront(*catalog);
    if (m_environment.addItems)
        m_environment.addItems(*catalog, items);
}

// --- Close All

void AppDelegate::closeAllCatalogs()
{
    if (!m_closeAllQueue.isEmpty())
        return;
    QList<Catalog*> taken;
    for (QWidget* window : WindowOrder::shared().orderedWindows())
        if (Catalog* catalog = m_controller->documentOf(window); catalog && !taken.contains(catalog))
            taken << catalog;
    // Catalogs whose windows are not shown come last.
    for (Catalog* catalog : m_controller->documents())
        if (!taken.contains(catalog))
            taken << catalog;
    for (Catalog* catalog : std::as_const(taken))
        m_closeAllQueue << QPointer<Catalog>(catalog);
    closeNextInQueue();
}

void AppDelegate::closeNextInQueue()
{
    while (!m_closeAllQueue.isEmpty()) {
        Catalog* catalog = m_closeAllQueue.first().data();
        if (!catalog || !m_controller->documents().contains(catalog)) {
            m_closeAllQueue.removeFirst();
            continue;
        }
        m_controller->bringToFront(*catalog);
        QPointer<AppDelegate> self(this);
        QPointer<Catalog> weak(catalog);
        m_controller->canCloseDocument(*catalog, [self, weak](bool shouldClose) {
            if (self)
                self->closeAllAnswered(weak.data(), shouldClose);
        });
        return;
    }
}

void AppDelegate::closeAllAnswered(Catalog* catalog, bool shouldClose)
{
    if (!shouldClose) {
        m_closeAllQueue.clear();
        return;
    }
    if (catalog)
        m_controller->closeDocument(*catalog);
    if (!m_closeAllQueue.isEmpty())
        m_closeAllQueue.removeFirst();
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->closeNextInQueue();
    });
}

// --- Quitting

void AppDelegate::installSlideshowCommands()
{
    QPointer<AppDelegate> self(this);
    auto frontLibrary = [self]() -> ImageLibrary* {
        if (!self || !self->m_controller)
            return nullptr;
        QWidget* window = keyCatalogWindow();
        if (!window)
            window = ApplicationCommands::frontCatalogWindow();
        Catalog* catalog = self->m_controller->documentOf(window);
        return catalog ? &catalog->library() : nullptr;
    };
    MultiScreenSlideshow& screens = MultiScreenSlideshow::shared();
    screens.currentLibrary = frontLibrary;
    // The show on all screens has the same players, panel and keys as a window's.
    screens.equip = [](SlideshowController& brain) {
        auto videos = std::make_shared<SlideshowVideoPlayers>();
        auto music = std::make_shared<SlideshowMusicPlayer>();
        std::weak_ptr<SlideshowVideoPlayers> weakVideos = videos;
        music->videoWithSoundPlaying = [weakVideos](const SlideshowController& show) {
            const auto v = weakVideos.lock();
            return v && v->videoWithSoundPlaying(show);
        };
        brain.videos = videos;
        brain.music = music;
        brain.panel = std::shared_ptr<SlideshowPanel>(&SlideshowPrefsPanel::shared(), [](SlideshowPanel*) {});
        brain.keyMonitor = std::make_shared<SlideshowKeyFilter>(
            [](QWidget* window) { return MultiScreenSlideshow::shared().controllerFor(window) != nullptr; });
    };
    SlideshowPrefsPanel& panel = SlideshowPrefsPanel::shared();
    panel.keyWindowShow = []() -> SlideshowController* {
        QWidget* window = keyCatalogWindow();
        return window ? window->findChild<SlideshowController*>() : nullptr;
    };
    panel.anyRunningShow = []() -> SlideshowController* {
        const QList<SlideshowController*> running = SlideshowRegistry::running();
        return running.isEmpty() ? nullptr : running.first();
    };
    panel.isOnAllScreens = [](const SlideshowController& show) {
        const MultiScreenSlideshow& all = MultiScreenSlideshow::shared();
        return all.brain() == &show && !all.isTearingDown();
    };
    panel.playOnAllScreens = [] { MultiScreenSlideshow::shared().playOnAllScreens(); };
    m_applicationCommands->setHandler(QStringLiteral("playSlideshowOnAllScreens:"),
        [](const MenuItemState&) { MultiScreenSlideshow::shared().playOnAllScreens(); });
    m_applicationCommands->setHandler(QStringLiteral("toggleSlideshowPreferences:"),
        [](const MenuItemState&) { SlideshowPrefsPanel::shared().toggleAnywhere(); });
    m_applicationCommands->slideshowSettingsVisible
        = [] { return SlideshowPrefsPanel::shared().isVisible(); };
}

void AppDelegate::requestQuit()
{
    // A show on all screens ends first, and stays ended if the quit is cancelled.
    MultiScreenSlideshow::shared().teardown();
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
    applicationWillTerminate();
    if (m_environment.terminate)
        m_environment.terminate();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // Writes into packages may still be on their way; the process ends anyway
    // after the limit.
    PackageWrites::waitBeforeQuitting(std::chrono::seconds(3));
    MakerNoteZone::endOfRun();
    PreviewCopy::shared().endOfRun();
    Vocabulary::shared().saveAtQuit();
}

void AppDelegate::commitData(QSessionManager& manager)
{
    if (m_terminated || !m_controller || !m_controller->hasDocuments())
        return;
    // The session waits for the quit questions; they end the application
    // themselves once every catalog has answered.
    if (manager.allowsInteraction())
        manager.cancel();
    QTimer::singleShot(0, this, [this] { requestQuit(); });
}

} // namespace vt
