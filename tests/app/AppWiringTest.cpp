/*
 * Builds the application through AppWiring and checks that the callbacks it installs exist and
 * lead to the right objects. Each test starts with installServices, because the catalogs, windows
 * and delegate made afterwards rely on the services in place. The narrower tests then create
 * catalogs and windows directly and drive one feature through them, such as the media view, the
 * map or undo. The two broad tests go through AppDelegate, the first half of the launch and the
 * document controller, and report missing callbacks by name. One of them takes its list of
 * expected callbacks from the text of the headers. The fixture puts process-wide state back after
 * each test.
 */
#include "ui/AppWiring.h"
#include "../map/FakeMapClock.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/CatalogClosing.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "catalog/Catalog.h"
#include "content/CrossWindowTiles.h"
#include "content/ui/ContentView.h"
#include "grid/ui/CollectionGridView.h"
#include "help/HelpWords.h"
#include "infopane/ui/InfoPane.h"
#include "library/ImageLibrary.h"
#include "library/LibraryServices.h"
#include "library/ThumbnailProgress.h"
#include "list/MetaColumns.h"
#include "list/ui/ListView.h"
#include "map/MapPinCoordinator.h"
#include "map/MapSlideshow.h"
#include "map/ui/MapFollowedWindow.h"
#include "map/ui/MapLocationView.h"
#include "map/ui/MapPinView.h"
#include "map/ui/MapWindow.h"
#include "map/ui/MapWindowController.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaView.h"
#include "platform/DocumentError.h"
#include "platform/MenuText.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailService.h"
#include "slideshow/SlideshowController.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "window/ui/CatalogSlideshow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileRechecks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Whether anybody listens to a signal of an object, asked from outside it.
struct Listeners : QObject {
    // A signal has no stored target to test as a std::function has, so its connections are asked
    // about instead. True means that at least one connection exists; it does not tell who made it.
    template <typename Signal> static bool any(const QObject& object, Signal signal)
    {
        // QObject keeps isSignalConnected protected. Naming it through this derived struct gives
        // access, and the resulting member pointer belongs to QObject, so it can be applied to an
        // object of another class.
        return (object.*(&Listeners::isSignalConnected))(QMetaMethod::fromSignal(signal));
    }
};

// One hook or service that a part of the program expects the application to
// install. `notBuilt` names the part that would install it while that part is
// not built yet; such a seam must still be empty, and leaves this list when its
// part installs it.
struct Seam {
    // Printed in the failure message. The checks share the same few lines of expectWired, so this
    // text is what tells one seam from another.
    const char* name;
    // A value taken when the list is built. A hook installed afterwards does not change it, so a
    // list has to be built after the step that installs its hooks.
    bool installed;
    const char* notBuilt = nullptr;
};

// Uses EXPECT and not ASSERT, so that one run reports each missing seam of a list and the caller
// goes on to its next list.
void expectWired(const std::vector<Seam>& seams)
{
    for (const Seam& seam : seams) {
        // With notBuilt set the expectation turns round: the seam passes while it is empty and
        // fails once something installs it. Left at its null default, the seam has to be
        // installed.
        if (seam.notBuilt) {
            EXPECT_FALSE(seam.installed) << seam.name << " is installed now: take it off the list of what "
                                         << seam.notBuilt << " has still to install";
        } else {
            EXPECT_TRUE(seam.installed) << seam.name << " is not installed by the application's wiring";
        }
    }
}

// The application as main.cpp wires it: its services, the delegate's
// environment and hooks, the first half of the launch, and a catalog opened
// through the document controller with the window the application makes.
class AppWiringTest : public ::testing::Test {
protected:
    // Has to stay the first member. The environment values and the settings file below are built
    // from its path, and members are initialised in the order of declaration. They are destroyed
    // in reverse, so the folder object also outlives them.
    test::TempFolder home;
    // Both XDG variables point into the temporary folder before a test body runs, so a lookup of
    // the data or configuration folder made from then on lands there and not in the user's own
    // folders.
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    test::ScopedEnv configHome { "XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8() };
    // Stands in for the application's stored defaults in the tests that run the launch. They hand
    // it over as the open-catalogs list's defaults and as the controller's recentStore.
    UserDefaults settings { home.file(QStringLiteral("Defaults.json")) };
    // What the wiring sets on the process-wide picture making, put back after each test.
    std::function<bool(const QString&)> copyUnreachableBefore = PreviewCopy::shared().driveKnownUnreachable;
    std::function<bool(const QString&)> thumbnailUnreachableBefore
        = ThumbnailService::shared().driveKnownUnreachable;

    // The gate is reset through a static call on both sides of a test, so a test neither inherits
    // its state from earlier code nor leaves any behind.
    void SetUp() override { FullDiskAccessGate::reset(); }

    // Runs when the test body has returned, so its local windows and catalogs are already
    // destroyed, while the fixture's members, the temporary folder among them, still exist.
    void TearDown() override
    {
        PreviewCopy::shared().driveKnownUnreachable = copyUnreachableBefore;
        ThumbnailService::shared().driveKnownUnreachable = thumbnailUnreachableBefore;
        QuitGate::resetApproval();
        FullDiskAccessGate::reset();
        // Carries out the deletions that deleteLater has posted, for all receivers because the
        // first argument is null. Without this step they could stay queued and run during a later
        // test, after this one's folder is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The saved catalog opened through the document controller; none when it did not open.
    static Catalog* openThrough(CatalogDocumentController& controller, const QString& path)
    {
        // Makes the controller's callback-style open look like a plain call: the callback fills
        // these two variables and the wait below runs until it has done so.
        Catalog* catalog = nullptr;
        // Kept apart from the pointer because a failed open also reports back, with a null
        // catalog. Waiting for a non-null pointer would then last until the wait gives up.
        bool opened = false;
        controller.presentOpenError = [](const DocumentError&) {};
        controller.openDocument(path, true, [&](Catalog* document, bool, std::exception_ptr) {
            catalog = document;
            opened = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return opened; }));
        return catalog;
    }

    // Writes a catalog with one item into the temporary folder and returns its path. The method
    // itself puts no picture at a.jpg; its callers need a catalog that opens, not a picture to
    // show.
    QString savedCatalog()
    {
        return test::savedCatalog(home.file(QStringLiteral("Wired.vantorelle")),
            { ImageAsset(QUuid::createUuid(), home.file(QStringLiteral("a.jpg")), QStringLiteral("jpg")) });
    }
};

TEST_F(AppWiringTest, TheViewMenusMediaViewShowsTheFocusedPictureInTheCatalogWindow)
{
    AppWiring::installServices();
    Catalog catalog(AppWiring::libraryServices());
    const QString path = home.file(QStringLiteral("photo.jpg"));
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(path));
    const ImageAsset asset(QUuid::createUuid(), path, QStringLiteral("jpg"));
    // The item has to be in the library before it is selected by its id. Both happen before the
    // window is made, so the window starts with a focused picture.
    catalog.library().assets.set({ asset });
    catalog.library().selectSingle(asset.id());
    // The pointer returned here owns the window. It is declared after the catalog and so is
    // destroyed before it, and the window never outlives the catalog it shows.
    std::unique_ptr<DocumentWindow> made = AppWiring::catalogWindow(catalog);
    auto* window = dynamic_cast<CatalogWindow*>(made.get());
    ASSERT_TRUE(window);
    window->show();
    QApplication::setActiveWindow(window);
    // Activation is settled with the desktop and may arrive later than the call above, so the test
    // waits for it before it performs the menu action.
    ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    MenuItemState item;
    // The action string is what picks the command. Performing it on the window's controller takes
    // the same entry point the other tests use for undo, with no menu involved.
    item.action = QStringLiteral("showMediaView:");
    window->controller().perform(item);
    EXPECT_EQ(catalog.library().viewMode.get(), ViewMode::media);
    MediaView* media = window->findChild<MediaView*>();
    ASSERT_TRUE(media);
    // The picture arrives some time after the view mode has changed, so the test waits for it. The
    // mode itself is checked above without a wait.
    ASSERT_TRUE(test::waitUntil([&] { return media->focusedView()->hasPicture(); }));
    // The size ties the picture to the saved file of 320 by 200 pixels, and the id on the next
    // line ties it to the catalog's item.
    EXPECT_EQ(media->focusedView()->picture()->image.size(), QSize(320, 200));
    EXPECT_EQ(media->coordinator().displayedID(), asset.id());

    // Its context menu offers the window's Open With items for the shown file.
    ASSERT_TRUE(media->focusedView()->addOpenWithItems);
    // The callback was asserted just before because calling an empty std::function throws. It adds
    // its actions to whatever menu it is given, so a bare QMenu is enough to see them.
    QMenu menu;
    media->focusedView()->addOpenWithItems(menu);
    // Has to be an ASSERT, since the next line reads the action at index 1. The text is compared
    // in its escaped form because Qt takes an ampersand in a menu text as the mark of a shortcut
    // letter.
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(1)->text(), MenuText::escaped(HelpWords::openWith()));
}

TEST_F(AppWiringTest, TheMapOfACatalogWindowFollowsTheWindowsOwnSlideshow)
{
    AppWiring::installServices();
    Catalog catalog(AppWiring::libraryServices());
    QList<ImageAsset> items;
    // Two pictures are needed so that the show can start on the second. With one picture, a map
    // that took the first item would pass as well as one that follows the show.
    for (const char* name : { "a.jpg", "b.jpg" }) {
        const QString path = home.file(QString::fromLatin1(name));
        QImage photo(32, 20, QImage::Format_RGB32);
        photo.fill(Qt::darkBlue);
        ASSERT_TRUE(photo.save(path));
        items << ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg"));
    }
    catalog.library().assets.set(items);
    std::unique_ptr<DocumentWindow> made = AppWiring::catalogWindow(catalog);
    auto* window = dynamic_cast<CatalogWindow*>(made.get());
    ASSERT_TRUE(window);
    window->show();
    MapFollowedWindow* followed = MapFollowedWindow::of(window);
    // Checks both pointers in order, because the next line dereferences the second one, which is
    // reached through the first.
    ASSERT_TRUE(followed && followed->mapSlideshow());
    const MapSlideshow& forMap = *followed->mapSlideshow();
    SlideshowController& show = window->controller().slideshow->show();
    EXPECT_FALSE(forMap.isRunning());

    // Time on the map moves when the test advances this clock. The test keeps its own share of it,
    // so the settling delay can be passed at once and without a real wait.
    auto clock = std::make_shared<test::FakeMapClock>();
    // No map is open for this window yet, so the toggle opens one; the lookup on the next line
    // then has to find it.
    MapWindowController::toggle(followed, clock);
    MapWindowController* map = MapWindowController::map(followed);
    ASSERT_TRUE(map);
    const MapPinCoordinator& pins = map->content()->pinView().coordinator();
    EXPECT_FALSE(pins.slideshowRunningNow());

    // Starting on items[1] shows at two speeds. The running state and forMap's current id follow
    // at once, while the map content's slideshowCurrentID is checked after the clock has moved on
    // by slideshowSettleMs.
    show.start(items[1].id());
    ASSERT_TRUE(show.isRunning.get());
    EXPECT_TRUE(forMap.isRunning());
    EXPECT_EQ(forMap.currentID(), items[1].id());
    EXPECT_TRUE(pins.slideshowRunningNow());
    clock->advance(MapWindowController::slideshowSettleMs);
    EXPECT_EQ(map->content()->inputs().slideshowCurrentID, items[1].id());

    // The clock is not advanced after the stop, so the end of the show has to reach the pins
    // without a settling delay.
    show.stop(QStringLiteral("test"));
    EXPECT_FALSE(forMap.isRunning());
    EXPECT_FALSE(pins.slideshowRunningNow());
    // The map follows the window, so it is closed while that window still exists; the window goes
    // when the local variables are destroyed.
    map->close();
}

TEST_F(AppWiringTest, TheDiskNameColumnNamesTheDriveOfEachItem)
{
    AppWiring::installServices();
    // The two paths cover two mount layouts. Under /media the drive comes after the user's folder,
    // so /media/u/HOLIDAYS/2024/a.jpg gives HOLIDAYS. Under /mnt it comes directly, so
    // /mnt/nas/Photos/b.jpg gives nas. The test makes neither file.
    const ImageAsset stick(
        QUuid::createUuid(), QStringLiteral("/media/u/HOLIDAYS/2024/a.jpg"), QStringLiteral("jpg"));
    const ImageAsset share(
        QUuid::createUuid(), QStringLiteral("/mnt/nas/Photos/b.jpg"), QStringLiteral("jpg"));
    const ImageLibrary library(AppWiring::libraryServices());
    EXPECT_EQ(MetaColumns::displayString(MetaColumns::ColumnKey::diskName, stick, &library), "HOLIDAYS");
    EXPECT_EQ(MetaColumns::displayString(MetaColumns::ColumnKey::diskName, share, &library), "nas");
    EXPECT_TRUE(library.services.driveKnownUnreachable);
    // Here the service is called and not just tested for presence: the root keeps the mount
    // folder, /mnt/nas, where the column above shows the last part alone, nas.
    EXPECT_EQ(library.services.volumesRoot(share.path()), QStringLiteral("/mnt/nas"));
}

// The window's Undo puts a cross-window drop back itself, ahead of the file
// operations, which would only beep at it.
TEST_F(AppWiringTest, TheWindowsUndoTakesCrossWindowDropsBeforeTheFileOperations)
{
    AppWiring::installServices();
    Catalog catalog(AppWiring::libraryServices());
    std::unique_ptr<DocumentWindow> made = AppWiring::catalogWindow(catalog);
    auto* window = dynamic_cast<CatalogWindow*>(made.get());
    ASSERT_TRUE(window);
    ImageLibrary& library = catalog.library();
    int beeps = 0;
    QObject::connect(&library, &ImageLibrary::beepWanted, [&] { ++beeps; });
    // The catalogs it joined are gone: the undo only empties the slot.
    library.setUndo(UndoableAction { UndoableAction::CrossWindowCopy {} });
    MenuItemState item;
    item.action = QStringLiteral("undoLastAction:");
    window->controller().perform(item);
    // The two checks belong together. The empty slot shows that the action was used up, and the
    // count of zero shows that it did not go on to the file operations.
    EXPECT_FALSE(library.undoAction.get());
    EXPECT_EQ(beeps, 0);
}

// Tiles dragged from another open catalog's window reach a window the
// application made as that catalog's items, and the window's Undo of such a
// copy takes the copies out of the catalog it finds open.
TEST_F(AppWiringTest, TheWindowsTileDropsAndTheirUndoFindTheOpenCatalogs)
{
    AppWiring::installServices();
    // The source gets no window of its own. It is a bare catalog that is open in this process,
    // built with the same library services as the target.
    Catalog source(AppWiring::libraryServices());
    Catalog target(AppWiring::libraryServices());
    const QString path = home.file(QStringLiteral("dragged.jpg"));
    QImage photo(32, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkRed);
    ASSERT_TRUE(photo.save(path));
    const ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    source.library().assets.set({ item });
    std::unique_ptr<DocumentWindow> made = AppWiring::catalogWindow(target);
    auto* window = dynamic_cast<CatalogWindow*>(made.get());
    ASSERT_TRUE(window);
    auto* view = window->findChild<ContentView*>();
    ASSERT_TRUE(view);
    QMimeData data;
    // The dragged data names the source by its documentID and lists pairs of item id and path. No
    // catalog pointer travels with it, so the receiving side has to look the source up among the
    // open ones.
    data.setData(CrossWindowTiles::mimeType(),
        CrossWindowTiles::tokenData(source.library().documentID, { { item.id(), item.path() } }));
    // The file argument is empty, so the drop has nothing but the tile data to go by. True means
    // that the drop was taken; the work continues afterwards, which is why isScanning is expected
    // to be set straight away.
    EXPECT_TRUE(view->handleDrop({}, &data, true));
    EXPECT_TRUE(target.library().isScanning.get());
    // Waits for the undo entry and not for the item count, since the undo below needs that entry.
    // The count is then checked once the copy can be undone.
    ASSERT_TRUE(test::waitUntil([&] { return target.library().undoAction.get().has_value(); }));
    EXPECT_EQ(target.library().assets->size(), 1);

    MenuItemState undo;
    undo.action = QStringLiteral("undoLastAction:");
    window->controller().perform(undo);
    // Checked without a wait, so the undo has to finish within perform. The source keeping its one
    // item shows that the drop copied it and that the undo touches the target alone.
    EXPECT_TRUE(target.library().assets->isEmpty());
    EXPECT_EQ(source.library().assets->size(), 1);
    EXPECT_FALSE(target.library().undoAction.get());
}

TEST_F(AppWiringTest, EveryHookAndServiceAPartExpectsIsInstalled)
{
    AppWiring::installServices();
    const LibraryServices services = AppWiring::libraryServices();
    // Converting a std::function to bool tells whether it holds a target and does not call it. The
    // lists in this test therefore run none of the hooks they check, not even quit or terminate.
    expectWired({
        { "preview copy driveKnownUnreachable", bool(PreviewCopy::shared().driveKnownUnreachable) },
        { "thumbnail service driveKnownUnreachable", bool(ThumbnailService::shared().driveKnownUnreachable) },
        { "library service captureMoment", bool(services.captureMoment) },
        { "library service timeSourceText", bool(services.timeSourceText) },
        { "library service diskName", bool(services.diskName) },
        { "library service volumesRoot", bool(services.volumesRoot) },
        { "library service driveKnownUnreachable", bool(services.driveKnownUnreachable) },
        { "library service openLibraries", bool(services.openLibraries) },
    });

    const AppDelegate::Environment environment = AppWiring::environment();
    expectWired({
        { "environment fullDiskAccessGranted", bool(environment.fullDiskAccessGranted) },
        { "environment runUntilGranted", bool(environment.runUntilGranted) },
        { "environment beep", bool(environment.beep) },
        { "environment showLicence", bool(environment.showLicence) },
        { "environment addItems", bool(environment.addItems) },
        { "environment makeWindow", bool(environment.makeWindow) },
        { "environment libraryServices",
            bool(environment.libraryServices.captureMoment)
                && bool(environment.libraryServices.openLibraries) },
        { "environment commitTyping", bool(environment.commitTyping) },
        { "environment setPictureLimit", bool(environment.setPictureLimit) },
        { "environment setDecodeCeiling", bool(environment.setDecodeCeiling) },
        { "environment processorCount", bool(environment.processorCount) },
        { "environment terminate", bool(environment.terminate) },
    });

    // These hooks are checked before any launch step has run, so they must be in place once the
    // delegate has been constructed from the environment.
    AppDelegate delegate(environment);
    const AppDelegate::Hooks& hooks = delegate.hooks();
    expectWired({
        { "launch hook captureReopenList", bool(hooks.captureReopenList) },
        { "launch hook untitledHeldBackForReopen", bool(hooks.untitledHeldBackForReopen) },
        { "launch hook reopenMissing", bool(hooks.reopenMissing) },
        { "launch hook installQuitHooks", bool(hooks.installQuitHooks) },
        { "launch hook quit", bool(hooks.quit) },
        { "launch hook startTimeZoneChecks", bool(hooks.startTimeZoneChecks) },
        { "launch hook startUpdateChecker", bool(hooks.startUpdateChecker) },
        { "launch hook offerCrashReport", bool(hooks.offerCrashReport) },
    });

    // The first half of the launch installs the rest; the time-zone checks of
    // the second half would reach the network.
    delegate.openCatalogs().hooks.defaults = &settings;
    // The defaults are replaced on the line above first, so that the launch step already works
    // with the temporary store and not with the user's own list of open catalogs.
    delegate.applicationWillFinishLaunching();
    CatalogDocumentController& controller = delegate.controller();
    // Set before the first document is opened, so that the recent entries of the opening below go
    // to the temporary store.
    controller.recentStore = &settings;
    const OpenCatalogsList::Hooks& list = delegate.openCatalogs().hooks;
    // This list has to be built before openThrough is called, because that helper overwrites
    // presentOpenError with one of its own.
    expectWired({
        { "quit hook onQuitStarted", bool(delegate.quitHooks().listeners.started) },
        { "quit hook onQuitCancelled", bool(delegate.quitHooks().listeners.cancelled) },
        { "quit hook terminate", bool(delegate.quitHooks().terminate) },
        { "document controller documentAdded", bool(controller.documentAdded) },
        { "document controller makeWindow", bool(controller.makeWindow) },
        { "document controller windowMade", bool(controller.windowMade) },
        { "document controller keepInRecent", bool(controller.keepInRecent) },
        { "document controller mayRestore", bool(controller.mayRestore) },
        { "document controller presentOpenError", bool(controller.presentOpenError) },
        { "document controller closeQuestions", bool(controller.closeQuestions) },
        { "document controller ordinaryClose", bool(controller.ordinaryClose) },
        { "open-catalogs list openCatalog", bool(list.openCatalog) },
        { "open-catalogs list openPreread", bool(list.openPreread) },
        { "open-catalogs list openDocumentPaths", bool(list.openDocumentPaths) },
        { "open-catalogs list openCatalogCount", bool(list.openCatalogCount) },
        { "open-catalogs list openUntitled", bool(list.openUntitled) },
        { "open-catalogs list frontCatalogLibrary", bool(list.frontCatalogLibrary) },
    });

    // The remaining hooks sit on a catalog, its window, its closing and its library, so they
    // cannot be looked at until a document has been opened.
    Catalog* catalog = openThrough(controller, savedCatalog());
    ASSERT_TRUE(catalog);
    auto* window = qobject_cast<CatalogWindow*>(controller.windowOf(catalog));
    ASSERT_TRUE(window);
    const CatalogWindowController::Hooks& windowHooks = window->controller().hooks;
    const CatalogClosing::Hooks& closing = CatalogClosing::of(*catalog).hooks;
    ImageLibrary& library = catalog->library();
    // Callbacks are tested by conversion to bool and signals through Listeners::any. A signal
    // without a connection would be emitted with no effect and no error, so this is where a
    // forgotten connection shows.
    expectWired({
        { "catalog openingFinished", bool(catalog->openingFinished) },
        { "catalog savePanel", bool(catalog->savePanel) },
        { "catalog errorPresenter", bool(catalog->errorPresenter) },
        { "closing frameworkClose", bool(closing.frameworkClose) },
        { "closing stopLibraryWork", bool(closing.stopLibraryWork) },
        { "closing showWindows", bool(closing.showWindows) },
        { "closing embedPending", bool(closing.embedPending) },
        { "closing embedFailureText", bool(closing.embedFailureText) },
        { "closing commitTyping", bool(closing.commitTyping) },
        { "closing noteClosed", bool(closing.noteClosed) },
        { "window embedPendingLabels", bool(windowHooks.embedPendingLabels) },
        { "window infoPaneCommitTyping", bool(windowHooks.infoPaneCommitTyping) },
        { "window renameFile", bool(windowHooks.renameFile) },
        { "window beginRename", bool(windowHooks.beginRename) },
        { "window moveToTrash", bool(windowHooks.moveToTrash) },
        { "window applyRelocations", bool(windowHooks.applyRelocations) },
        { "window dismissRelocations", bool(windowHooks.dismissRelocations) },
        { "window undo outside the catalog", bool(windowHooks.undoOutside.undo) },
        { "window redo outside the catalog", bool(windowHooks.undoOutside.redo) },
        { "window mapSlideshow", window->mapSlideshow() != nullptr },
        { "library addRecordID", bool(library.addRecordID) },
        { "picture progress takeSecond", bool(library.thumbnailProgress->takeSecond) },
        { "picture progress resetWork", bool(library.thumbnailProgress->resetWork) },
        { "library beepWanted", Listeners::any(library, &ImageLibrary::beepWanted) },
        { "library outsideDataChanged", Listeners::any(library, &ImageLibrary::outsideDataChanged) },
        { "library listValueTyped", Listeners::any(library, &ImageLibrary::listValueTyped) },
        { "library file checks", library.fileChecksInstalled() },
        { "library watchFoldersChanged", Listeners::any(library, &ImageLibrary::watchFoldersChanged) },
        { "library movedRootsToFollow", Listeners::any(library, &ImageLibrary::movedRootsToFollow) },
        { "library findRunWanted", Listeners::any(library, &ImageLibrary::findRunWanted) },
        { "library findOrSortNoted", Listeners::any(library, &ImageLibrary::findOrSortNoted) },
        { "library findDisplayWanted", Listeners::any(library, &ImageLibrary::findDisplayWanted) },
        { "library findTextWanted", Listeners::any(library, &ImageLibrary::findTextWanted) },
        { "library openWithWanted", Listeners::any(library, &ImageLibrary::openWithWanted) },
    });
    // Being wired: the library's tally of the first picture pass of an add
    // (the previews' FirstPassTally) has no seam in the library yet.

    controller.finalClose(*catalog);
}

// Coming back to a catalog window from its map window is no reason to look at
// the files again; coming back from another catalog window is.
TEST_F(AppWiringTest, ReturningFromTheMapWindowStartsNoFileCheck)
{
    AppWiring::installServices();
    Catalog first(AppWiring::libraryServices());
    Catalog second(AppWiring::libraryServices());
    std::unique_ptr<DocumentWindow> madeFirst = AppWiring::catalogWindow(first);
    std::unique_ptr<DocumentWindow> madeSecond = AppWiring::catalogWindow(second);
    auto* window = dynamic_cast<CatalogWindow*>(madeFirst.get());
    auto* other = dynamic_cast<CatalogWindow*>(madeSecond.get());
    ASSERT_TRUE(window && other);
    FileRechecks& rechecks = window->controller().rechecks();
    int checks = 0;
    // Replaces the real check with a counter, so no files are looked at and the test can tell when
    // the first check has run.
    rechecks.checkFiles
        = [&checks](ImageLibrary&, const std::optional<QSet<QUuid>>&, NetworkCheckRule::Mode) { ++checks; };
    // A very short delay lets the check that follows the first activation run almost at once. The
    // delay is made long further down, when a check has to be caught waiting.
    rechecks.delays.keyCheck = 1;
    // Returns whether the window really came to the front within the wait, so that each caller can
    // stop the test at the step that failed.
    const auto bringToFront = [](QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
        // The desktop's focus moves, not only Qt's idea of the active window.
        return test::waitUntil(
            [w] { return w->isActiveWindow() && QGuiApplication::focusWindow() == w->windowHandle(); });
    };
    ASSERT_TRUE(bringToFront(window));
    // The first time in front checks; from now on a check waits long enough to be seen waiting.
    ASSERT_TRUE(test::waitUntil([&] { return checks == 1 && !rechecks.focusDebounce().isActive(); }));
    // Raised only after the first check has run and the debounce is idle. A check that starts from
    // here on stays pending for longer than the test waits, so isActive shows it reliably.
    rechecks.delays.keyCheck = 600000;
    MapFollowedWindow* followed = MapFollowedWindow::of(window);
    ASSERT_TRUE(followed);
    MapWindowController::toggle(followed, std::make_shared<test::FakeMapClock>());
    MapWindowController* map = MapWindowController::map(followed);
    ASSERT_TRUE(map && map->window());

    ASSERT_TRUE(bringToFront(map->window()));
    QCoreApplication::processEvents();
    // Guards the result below: if a check were already waiting here, the later expectation would
    // fail for a reason other than the map window's return.
    ASSERT_FALSE(rechecks.focusDebounce().isActive()) << "a check waits before the window comes back";
    ASSERT_TRUE(bringToFront(window));
    // The window's decision comes one turn after it is in front.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rechecks.focusDebounce().isActive()) << "the map window's return started a check";

    // The counter-case. It shows that the debounce can still start in this setup, so its silence
    // after the map window was due to the rule and not to a dead timer.
    ASSERT_TRUE(bringToFront(other));
    ASSERT_TRUE(bringToFront(window));
    EXPECT_TRUE(test::waitUntil([&] { return rechecks.focusDebounce().isActive(); }))
        << "another catalog window's return started no check";
    map->close();
}

// A callback a view, flow or pipeline declares: the header's base name and the
// member, and whether its declaration marks it optional ("Optional:" in the
// comment above it, with the reason).
struct Declared {
    // Base name of the header, a dot and the member, such as ListView.rename. Members of a nested
    // Hooks struct get the header's name too, not the struct's.
    QString name;
    bool optional = false;
};

// The public callback members (std::function) that a header declares, read
// from its text; members with a default in the declaration start installed.
QList<Declared> declaredHooks(const QString& header)
{
    // The headers are read from the source tree that was fixed at build time, so that tree has to
    // be present when the test runs.
    QFile file(QStringLiteral(VT_SOURCE_DIR "/src/") + header);
    // A header that cannot be opened is reported here and then yields an empty list. Its names in
    // the caller's table are then reported as no longer declared as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    const QString base = QFileInfo(header).completeBaseName();
    QList<Declared> found;
    const QString opening = QStringLiteral("std::function<");
    // Goes on from the next character and not from the end of the match, so a std::function nested
    // in another one's arguments is visited too and has to be sorted out by the checks below.
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        // A parameter, not a member.
        const QString before = text.mid(std::max<qsizetype>(0, at - 2), 2);
        // Two characters back are enough to see an opening bracket directly before the type, or a
        // comma followed by a space.
        if (before.contains(u'(') || before.contains(u','))
            continue;
        qsizetype end = at + opening.size();
        // Starts at depth 1, just behind the opening bracket. For std::function<void(QList<int>)>
        // run; the inner brackets take the depth to 2 and back to 1, and the last one takes it to
        // 0. The final increment leaves end just past that bracket, so the text left to match is "
        // run;".
        for (int depth = 1; depth > 0 && end < text.size(); ++end) {
            if (text[end] == u'<')
                ++depth;
            else if (text[end] == u'>')
                --depth;
        }
        // Takes the name and the character that ends it. A function that returns a std::function
        // has a round bracket after its name and does not match. Names with = or { match, but are
        // dropped below because they start with a value.
        static const QRegularExpression member(QStringLiteral("^\\s*(\\w+)\\s*(;|=|\\{)"));
        const QRegularExpressionMatch match = member.match(text.mid(end, 200));
        if (!match.hasMatch() || match.captured(1).startsWith(QLatin1String("m_"))
            || match.captured(2) != u";")
            continue;
        // The comment lines right above the declaration.
        const qsizetype lineStart = text.lastIndexOf(u'\n', at) + 1;
        QStringList comment;
        // Here line is the position of the newline that ends the line above. Each round reads one
        // line and moves to the newline before it. The condition also keeps line - 1 from going
        // negative, which Qt would count from the end of the text.
        for (qsizetype line = lineStart - 1; line > 0;) {
            const qsizetype previous = text.lastIndexOf(u'\n', line - 1) + 1;
            const QString content = text.mid(previous, line - previous).trimmed();
            // The first line that is not a comment ends the block, and a blank line counts as one.
            // A reason set apart from its declaration by a blank line is therefore not seen.
            if (!content.startsWith(QLatin1String("//")))
                break;
            comment.prepend(content);
            line = previous - 1;
        }
        // The block is joined into one text, so the mark may stand on any of its lines, but it has
        // to be written exactly as Optional: with the capital and the colon.
        found.append(
            { base + u'.' + match.captured(1), comment.join(u' ').contains(QLatin1String("Optional:")) });
    }
    return found;
}

// Every callback that the views of a catalog window, its closing and its map
// declare is installed by the application's own wiring, or marked optional in
// its declaration with the reason. The headers are read for what they declare,
// so that a new hook nobody installs fails here by name.
TEST_F(AppWiringTest, EveryHookAViewDeclaresIsInstalledOrMarkedOptional)
{
    AppWiring::installServices();
    AppDelegate delegate(AppWiring::environment());
    delegate.openCatalogs().hooks.defaults = &settings;
    delegate.applicationWillFinishLaunching();
    CatalogDocumentController& controller = delegate.controller();
    controller.recentStore = &settings;
    Catalog* catalog = openThrough(controller, savedCatalog());
    ASSERT_TRUE(catalog);
    auto* window = qobject_cast<CatalogWindow*>(controller.windowOf(catalog));
    ASSERT_TRUE(window);
    auto* content = window->findChild<ContentView*>();
    auto* grid = window->findChild<CollectionGridView*>();
    auto* list = window->findChild<ListView*>();
    auto* media = window->findChild<MediaView*>();
    auto* focused = window->findChild<FocusedImageView*>();
    auto* pane = window->findChild<InfoPane*>();
    // Each of these pointers is dereferenced in the table below. The check also means that a
    // freshly opened window has to contain all six views, whichever view mode is showing.
    ASSERT_TRUE(content && grid && list && media && focused && pane);
    MapFollowedWindow* followed = MapFollowedWindow::of(window);
    ASSERT_TRUE(followed);
    // The map has to be open before the table is built, because MapWindow.followed is read from a
    // live map window.
    MapWindowController::toggle(followed, std::make_shared<test::FakeMapClock>());
    MapWindowController* map = MapWindowController::map(followed);
    ASSERT_TRUE(map && map->window());
    const CatalogWindowController::Hooks& windowHooks = window->controller().hooks;
    const CatalogClosing::Hooks& closing = CatalogClosing::of(*catalog).hooks;
    const ListView::Hooks& rows = list->hooks;

    // The keys must be spelled exactly as declaredHooks builds them, since the two are compared as
    // text. The values are taken at this point, after the launch, the opening of the catalog and
    // the opening of the map.
    const QHash<QString, bool> installed {
        { "ListView.addTilesToDrag", bool(rows.addTilesToDrag) },
        { "ListView.acceptTilesDrop", bool(rows.acceptTilesDrop) },
        { "ListView.rename", bool(rows.rename) },
        { "ListView.moveToTrash", bool(rows.moveToTrash) },
        { "ListView.removeSelected", bool(rows.removeSelected) },
        { "ListView.missingFileAlert", bool(rows.missingFileAlert) },
        { "ListView.replacedFileAlert", bool(rows.replacedFileAlert) },
        { "ListView.refusedDragAlert", bool(rows.refusedDragAlert) },
        { "ListView.addOpenWith", bool(rows.addOpenWith) },
        { "ListView.addGPSData", bool(rows.addGPSData) },
        { "ListView.slideshowRunning", bool(rows.slideshowRunning) },
        { "ListView.symbol", bool(rows.symbol) },
        { "CollectionGridView.renameRequested", bool(grid->renameRequested) },
        { "CollectionGridView.removeRequested", bool(grid->removeRequested) },
        { "CollectionGridView.slideshowRunning", bool(grid->slideshowRunning) },
        { "CollectionGridView.addOpenWithItems", bool(grid->addOpenWithItems) },
        { "CollectionGridView.addGPSDataItem", bool(grid->addGPSDataItem) },
        { "CollectionGridView.addTilePayload", bool(grid->addTilePayload) },
        { "CollectionGridView.acceptTileDrop", bool(grid->acceptTileDrop) },
        { "CollectionGridView.onDragActive", bool(grid->onDragActive) },
        { "CollectionGridView.onInsertBar", bool(grid->onInsertBar) },
        { "CollectionGridView.dragStarter", bool(grid->dragStarter) },
        { "ContentView.activate", bool(content->activate) },
        { "MediaView.slideshowRunning", bool(media->slideshowRunning) },
        { "MediaView.onRenameRequest", bool(media->onRenameRequest) },
        { "FocusedImageView.onPrev", bool(focused->onPrev) },
        { "FocusedImageView.onNext", bool(focused->onNext) },
        { "FocusedImageView.onDigit", bool(focused->onDigit) },
        { "FocusedImageView.onRating", bool(focused->onRating) },
        { "FocusedImageView.onRenameKey", bool(focused->onRenameKey) },
        { "FocusedImageView.addOpenWithItems", bool(focused->addOpenWithItems) },
        { "InfoPane.locateMissing", bool(pane->locateMissing) },
        { "InfoPane.showLegend", bool(pane->showLegend) },
        { "InfoPane.commitTyping", bool(pane->commitTyping) },
        { "CatalogWindowController.renameFile", bool(windowHooks.renameFile) },
        { "CatalogWindowController.beginRename", bool(windowHooks.beginRename) },
        { "CatalogWindowController.embedPendingLabels", bool(windowHooks.embedPendingLabels) },
        { "CatalogWindowController.applyRelocations", bool(windowHooks.applyRelocations) },
        { "CatalogWindowController.dismissRelocations", bool(windowHooks.dismissRelocations) },
        { "CatalogWindowController.moveToTrash", bool(windowHooks.moveToTrash) },
        { "CatalogWindowController.removeSelected", bool(windowHooks.removeSelected) },
        { "CatalogWindowController.infoPaneCommitTyping", bool(windowHooks.infoPaneCommitTyping) },
        { "CatalogWindow.folderPicker", bool(window->folderPicker) },
        { "CatalogClosing.frameworkClose", bool(closing.frameworkClose) },
        { "CatalogClosing.stopLibraryWork", bool(closing.stopLibraryWork) },
        { "CatalogClosing.commitTyping", bool(closing.commitTyping) },
        { "CatalogClosing.embedPending", bool(closing.embedPending) },
        { "CatalogClosing.showWindows", bool(closing.showWindows) },
        { "CatalogClosing.noteClosed", bool(closing.noteClosed) },
        { "MapWindow.followed", bool(map->window()->followed) },
    };
    // Only the headers named here are read. A view in another header needs its header added here
    // as well as its hooks in the table above.
    const QStringList headers { "list/ui/ListView.h", "grid/ui/CollectionGridView.h",
        "content/ui/ContentView.h", "media/ui/MediaView.h", "media/ui/FocusedImageView.h",
        "infopane/ui/InfoPane.h", "window/ui/CatalogWindowController.h", "window/ui/CatalogWindow.h",
        "app/ui/CatalogClosing.h", "map/ui/MapWindow.h" };
    QSet<QString> seen;
    for (const QString& header : headers) {
        for (const Declared& hook : declaredHooks(header)) {
            // Noted before the optional ones are skipped, so that an optional hook which is also
            // in the table is not reported as no longer declared.
            seen.insert(hook.name);
            if (hook.optional)
                continue;
            // Finding the entry and not just its value keeps two failures apart: a hook that the
            // table does not know, and one that it knows but that is empty. A plain lookup would
            // give false for both.
            const auto found = installed.constFind(hook.name);
            if (found == installed.constEnd())
                ADD_FAILURE() << hook.name.toStdString()
                              << " is declared but not checked here: install it and add it to this test, or "
                                 "mark it optional with the reason";
            else
                EXPECT_TRUE(*found) << hook.name.toStdString()
                                    << " is not installed by the application's wiring";
        }
    }
    // The opposite direction: a name in the table that the headers did not yield is stale. This
    // catches a hook that was renamed or removed, and also one that has since been given a default
    // in its declaration, because declaredHooks leaves those out.
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it)
        EXPECT_TRUE(seen.contains(it.key())) << it.key().toStdString() << " is no longer declared";

    // The map goes first, while the window it follows is still open; the catalog and its window
    // are closed after it.
    map->close();
    controller.finalClose(*catalog);
}

} // namespace
} // namespace vt
