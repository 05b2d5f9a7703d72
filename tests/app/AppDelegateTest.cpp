/*
 * Runs the application delegate over real catalogs on disk and checks how requests to open, close,
 * launch and quit pass through it to the document controller, the catalogs and their windows. The
 * fixture swaps effects such as beeping, adding files and ending the process for counters and
 * lists, which the tests then read. Much of the work finishes on the event loop, so a test starts
 * it, waits for a condition and only then looks. Hooks for questions and alerts are set before the
 * catalogs they concern are opened. AppLaunchTest leaves launching to the test, so the list of the
 * last run can be written first.
 */
#include "app/ui/AppDelegate.h"
#include "RunningApp.h"
#include "app/FullDiskAccessGate.h"
#include "app/LaunchReopen.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/CatalogClosing.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "app/ui/StartWindow.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "catalog/ui/CatalogAlerts.h"
#include "content/ContentWords.h"
#include "content/StatusBarModel.h"
#include "help/ui/AboutWindow.h"
#include "help/ui/HelpWindow.h"
#include "help/ui/LicenseWindow.h"
#include "library/ImageLibrary.h"
#include "platform/Bookmark.h"
#include "platform/DocumentError.h"
#include "platform/UserDefaults.h"
#include "settings/UpdateChecker.h"
#include "settings/ui/SettingsWindow.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneChecks.h"
#include "ui/AppWiring.h"
#include "window/RefusalNotice.h"
#include "window/RotationCatalogOnlyNotice.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vt {
namespace {

// One call to the environment's addItems: the catalog chosen and the paths it was given. The
// pointer does not own the catalog and is good only while that document is open.
struct Added {
    Catalog* catalog = nullptr;
    QStringList items;
};

// A delegate through the first half of launching, with the test's settings,
// beeps and adds; catalogs are saved by the catalog's own code.
class AppDelegateTest : public test::RunningApp {
protected:
    int beeps = 0;
    // Counts requests to end the process instead of carrying them out, so a test can go on after a
    // quit and even quit again.
    int terminated = 0;
    QList<Added> added;
    // The replies of close questions not yet answered, oldest first; answer() takes them from the
    // front.
    std::vector<std::function<void(bool)>> pendingReplies;

    // Package names whose windows the desktop never gives the focus, as one
    // that keeps it where it was when another window opens.
    QStringList focusRefused;

    void SetUp() override { launch(counted()); }

    // Hides the function of the same name in RunningApp, so a delegate made through it gets the
    // counting environment as well.
    void makeDelegate() { RunningApp::makeDelegate(counted()); }

    // Returns the change to the environment instead of applying it, so a test can combine it with
    // changes of its own. The functions installed write to this fixture's fields through this.
    std::function<void(AppDelegate::Environment&)> counted()
    {
        return [this](AppDelegate::Environment& environment) {
            environment.beep = [this] { ++beeps; };
            environment.addItems = [this](Catalog& catalog, const QStringList& items) {
                added << Added { &catalog, items };
            };
            environment.terminate = [this] { ++terminated; };
            environment.showsStartWindow = true;
            // Wraps the window factory it finds. The original is copied into the capture before
            // the assignment replaces it; read later, the name would lead back to this very
            // function.
            environment.makeWindow = [this, make = environment.makeWindow](Catalog& catalog) {
                std::unique_ptr<DocumentWindow> window = make(catalog);
                // An untitled catalog has no file and is never refused the focus. The flag is set
                // before the window is shown, because changing window flags on a visible widget
                // hides it.
                if (window && catalog.fileURL()
                    && focusRefused.contains(QFileInfo(*catalog.fileURL()).fileName()))
                    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
                return window;
            };
        };
    }

    // Only names the pictures, without creating them: makeCatalog("Trip", 2) writes
    // Trip.vantorelle with items at Trip-0.jpg and Trip-1.jpg, neither of which exists on disk.
    QString makeCatalog(const QString& name, int items = 0)
    {
        ImageLibrary::Items assets;
        for (int i = 0; i < items; ++i)
            assets << ImageAsset(QUuid::createUuid(), home.file(QStringLiteral("%1-%2.jpg").arg(name).arg(i)),
                QStringLiteral("jpg"));
        return test::savedCatalog(home.file(name + QStringLiteral(".vantorelle")), assets);
    }

    // Makes the asynchronous open look like a plain call by waiting for its completion. A failed
    // open gives null and the exception is dropped, so callers check the result before using it.
    Catalog* openCatalog(const QString& path)
    {
        Catalog* opened = nullptr;
        bool done = false;
        controller().openDocument(path, true, [&](Catalog* document, bool, std::exception_ptr) {
            opened = document;
            done = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
        return opened;
    }

    // Close questions whose answers the test gives later, one at a time.
    void holdCloseQuestions()
    {
        // Replaces the controller's own questions, so closing stays suspended until the test calls
        // answer().
        controller().closeQuestions = [this](Catalog&, std::function<void(bool)> reply) {
            pendingReplies.push_back(std::move(reply));
        };
    }

    void answer(bool shouldClose)
    {
        ASSERT_FALSE(pendingReplies.empty());
        // Taken out of the list before it is called: the reply can lead straight to the next
        // catalog's question, which adds to the same list.
        auto reply = std::move(pendingReplies.front());
        pendingReplies.erase(pendingReplies.begin());
        reply(shouldClose);
        QCoreApplication::processEvents();
    }
};

// Every catalog the delegate makes (untitled, opened, read ahead) is handed
// the library services of its environment before it reads anything: the drive
// of each item is told by them.
TEST_F(AppDelegateTest, EveryCatalogItMakesIsHandedTheLibraryServicesOfItsEnvironment)
{
    // SetUp has already launched a delegate; it goes before another is made with different
    // services.
    delegate.reset();
    RunningApp::makeDelegate([this](AppDelegate::Environment& environment) {
        // The counting changes come first and the library services on top, since the base function
        // takes a single callback.
        counted()(environment);
        // Puts every path on the same drive, whatever it is. An item that reports this root can
        // only have been told by these services.
        environment.libraryServices.volumesRoot
            = [](const QString&) -> std::optional<QString> { return QStringLiteral("/media/u/STICK"); };
        environment.libraryServices.diskName = [](const QString&) { return QStringLiteral("STICK"); };
    });
    // The reopen list is taken in (empty: the test's settings) for its hooks, among them the read-ahead open.
    delegate->hooks().reopenMissing = {};
    delegate->applicationWillFinishLaunching();
    setControllerSeams();
    // An item without a drive is listed as "none" instead of being left out, so the list keeps one
    // entry per item.
    const auto drivesOf = [](const Catalog* catalog) {
        QStringList roots;
        for (const ImageAsset& item : catalog->library().assets.get())
            roots << item.volumeRoot().value_or(QStringLiteral("none"));
        return roots;
    };
    // Two entries because both catalogs below are made with two items.
    const QStringList onTheStick { QStringLiteral("/media/u/STICK"), QStringLiteral("/media/u/STICK") };

    Catalog* opened = openCatalog(makeCatalog(QStringLiteral("Opened"), 2));
    ASSERT_TRUE(opened);
    EXPECT_EQ(drivesOf(opened), onTheStick);

    // Calls the hook that the reopen list uses for catalogs read ahead, a different way in from
    // openDocument.
    Catalog* readAhead = delegate->openCatalogs().hooks.openPreread(
        Catalog::preread(makeCatalog(QStringLiteral("ReadAhead"), 2)));
    ASSERT_TRUE(readAhead);
    EXPECT_EQ(drivesOf(readAhead), onTheStick);

    // An untitled catalog has no items to ask about, so the service itself is called. No window is
    // displayed for it.
    Catalog* untitled = controller().openUntitledDocumentAndDisplay(false);
    ASSERT_TRUE(untitled && untitled->library().services.diskName);
    EXPECT_EQ(
        untitled->library().services.diskName(home.file(QStringLiteral("a.jpg"))), QStringLiteral("STICK"));
}

TEST_F(AppDelegateTest, CatalogsOfARequestOpenThenTheOtherFilesGoToTheFrontCatalog)
{
    const QString package = makeCatalog(QStringLiteral("Trip"));
    const QStringList photos { home.file(QStringLiteral("a.jpg")), home.file(QStringLiteral("b.jpg")),
        home.file(QStringLiteral("c.jpg")) };
    // The catalog stands between the photos on purpose: it has to be opened first, and the photos
    // around it arrive as one addition in their original order.
    delegate->open({ photos.at(0), package, photos.at(1), photos.at(2) });
    ASSERT_TRUE(test::waitUntil([&] { return added.size() == 1; }));
    ASSERT_EQ(controller().documents().size(), 1);
    EXPECT_EQ(added.first().catalog, controller().documents().first());
    EXPECT_EQ(controller().documents().first()->fileURL(), package);
    EXPECT_EQ(added.first().items, photos);
}

TEST_F(AppDelegateTest, AFolderWithNoCatalogOpenGoesToANewUntitledCatalog)
{
    const QString folder = home.file(QStringLiteral("photos"));
    delegate->open({ folder });
    // Checked without waiting: with no catalog to read, the untitled one is made and the folder
    // handed over before open() returns.
    ASSERT_EQ(added.size(), 1);
    ASSERT_EQ(controller().documents().size(), 1);
    // Still untouched because the test's addItems only records the call and puts nothing into the
    // catalog.
    EXPECT_TRUE(controller().documents().first()->isUntouchedUntitled());
    EXPECT_EQ(added.first().items, QStringList { folder });
}

TEST_F(AppDelegateTest, AFailedCatalogOpenStillAddsTheOtherFiles)
{
    const QString photo = home.file(QStringLiteral("a.jpg"));
    // The catalog's path is never written, so opening it fails; the photo of the same request must
    // not be lost with it.
    delegate->open({ home.file(QStringLiteral("Missing.vantorelle")), photo });
    ASSERT_TRUE(test::waitUntil([&] { return added.size() == 1; }));
    EXPECT_EQ(added.first().items, QStringList { photo });
}

// The catalog of a request comes forward and takes the request's folder, also
// when the desktop keeps the focus on the window that was in front: the
// application counts the window it brought forward as the front one.
TEST_F(AppDelegateTest, TheRequestedCatalogEndsInFrontAndTakesTheFilesOfItsRequest)
{
    struct Case {
        const char* name;
        bool alreadyOpenBehind;
    };
    for (const Case& c : { Case { "not yet open", false }, Case { "open behind another", true } }) {
        SCOPED_TRACE(c.name);
        // Gives each round its own file names, so the second does not meet the first round's
        // packages.
        const QString suffix = c.alreadyOpenBehind ? QStringLiteral("Behind") : QStringLiteral("New");
        const QString wanted = makeCatalog(QStringLiteral("Wanted") + suffix, 1);
        // Set before any window is made, since the window factory looks at the list only when it
        // builds a window.
        focusRefused = { QFileInfo(wanted).fileName() };
        // Opened before Front, so it ends up behind; in the other round it stays null and the
        // request itself has to open the package.
        Catalog* behind = c.alreadyOpenBehind ? openCatalog(wanted) : nullptr;
        Catalog* front = openCatalog(makeCatalog(QStringLiteral("Front") + suffix, 1));
        ASSERT_TRUE(front);
        // Waits for Qt to report Front as active, so the request really starts with another window
        // holding the focus.
        ASSERT_TRUE(
            test::waitUntil([&] { return QApplication::activeWindow() == controller().windowOf(front); }));
        ASSERT_EQ(delegate->frontmostCatalog(), front);

        const QString folder = home.file(QStringLiteral("photos"));
        added.clear();
        delegate->open({ wanted, folder });
        ASSERT_TRUE(test::waitUntil([&] { return added.size() == 1; }));
        Catalog* opened = controller().documentFor(wanted);
        ASSERT_TRUE(opened);
        // A catalog that is already open has to be reused, not opened a second time.
        if (behind) {
            EXPECT_EQ(opened, behind);
        }
        EXPECT_EQ(added.first().catalog, opened);
        EXPECT_EQ(added.first().items, QStringList { folder });
        EXPECT_EQ(delegate->frontmostCatalog(), opened);

        for (Catalog* catalog : controller().documents())
            controller().finalClose(*catalog);
        // Disposes of this round's closed windows before the next round compares active and
        // frontmost ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The content of a catalog window shows what was read from the first time it
// shows, never the hint of an empty catalog.
TEST_F(AppDelegateTest, AnOpenedCatalogWindowNeverShowsTheEmptyCatalogHint)
{
    const QString package = makeCatalog(QStringLiteral("Full"), 3);
    QStringList shownTexts;
    bool seen = false;
    // Looks from within the catalogOpened signal, when the window is already visible. Read after
    // openCatalog returned, the labels might have been replaced and a hint shown briefly would be
    // missed.
    QObject::connect(
        &controller(), &CatalogDocumentController::catalogOpened, delegate.get(), [&](Catalog* catalog) {
            DocumentWindow* window = controller().windowOf(catalog);
            ASSERT_TRUE(window && window->isVisible());
            // A failed ASSERT in the handler leaves only the handler, so this flag comes after it:
            // it stays false and the check outside stops the test.
            seen = true;
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->isVisible())
                    shownTexts << label->text();
        });
    ASSERT_TRUE(openCatalog(package));
    ASSERT_TRUE(seen);
    EXPECT_FALSE(shownTexts.contains(ContentWords::startCatalog()))
        << shownTexts.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(AppDelegateTest, InternalLinksNeverWaitAndUnknownOnesBeep)
{
    // Files would be held while the gate is closed, so a held count of zero shows that the links
    // went past it.
    FullDiskAccessGate::close();
    delegate->open({ QStringLiteral("vantorelle://license/"), QStringLiteral("vantorelle://license/nothing"),
        QStringLiteral("vantorelle://help/x") });
    // One beep each for a licence link without a component, one with an unknown component and an
    // unknown help link.
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(FullDiskAccessGate::heldCount(), 0);
}

TEST_F(AppDelegateTest, FilesOpenedWhileTheGateIsClosedAreAddedInOrderOnceItOpens)
{
    FullDiskAccessGate::close();
    const QString first = home.file(QStringLiteral("1.jpg"));
    const QString second = home.file(QStringLiteral("2.jpg"));
    // Two separate requests, so that the order between requests is tested and not just the order
    // within one.
    delegate->open({ first });
    delegate->open({ second });
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(controller().hasDocuments());
    delegate->accessGranted();
    // No waiting here: accessGranted() hands over what was held before it returns.
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.at(0).items, QStringList { first });
    EXPECT_EQ(added.at(1).items, QStringList { second });
    // The first request finds no catalog and gets an untitled one; the second finds that one open
    // and joins it instead of making another.
    EXPECT_EQ(added.at(0).catalog, added.at(1).catalog);
}

TEST_F(AppDelegateTest, CloseAllStopsAtCancelAndStartsAgainFromTheFront)
{
    for (const char* name : { "One", "Two", "Three" })
        ASSERT_TRUE(openCatalog(makeCatalog(QString::fromLatin1(name))));
    holdCloseQuestions();
    delegate->closeAllCatalogs();
    // The questions come one at a time: with three catalogs open, only the first has been asked
    // about until its answer arrives.
    ASSERT_EQ(pendingReplies.size(), 1u);
    // A second Close All while the first runs does nothing.
    delegate->closeAllCatalogs();
    EXPECT_EQ(pendingReplies.size(), 1u);
    answer(true);
    // The approved catalog closes at once, leaving 3 - 1 = 2; the question about the next one
    // comes by way of the event loop.
    EXPECT_EQ(controller().documents().size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return pendingReplies.size() == 1; }));
    answer(false);
    // The cancel ends the whole run, not just this catalog's turn. If the closing state stayed on,
    // the next Close All would do nothing.
    EXPECT_FALSE(delegate->isClosingAll());
    EXPECT_EQ(controller().documents().size(), 2);

    delegate->closeAllCatalogs();
    ASSERT_EQ(pendingReplies.size(), 1u);
    answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return pendingReplies.size() == 1; }));
    answer(true);
    EXPECT_TRUE(test::waitUntil([&] { return !controller().hasDocuments(); }));
    EXPECT_FALSE(delegate->isClosingAll());
}

// What the application wires reaches each catalog the controller takes in:
// its window with its content and the window's hooks, its closing's hooks and
// the catalog's own presenters.
TEST_F(AppDelegateTest, EachCatalogTakenInIsWiredToTheApplication)
{
    Catalog* catalog = openCatalog(makeCatalog(QStringLiteral("Trips"), 1));
    ASSERT_NE(catalog, nullptr);
    auto* window = qobject_cast<CatalogWindow*>(controller().windowOf(catalog));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->contentView(), nullptr);
    // Asks only whether a function is set in each hook; none of them is called here.
    EXPECT_TRUE(window->controller().hooks.embedPendingLabels);
    EXPECT_TRUE(window->controller().hooks.infoPaneCommitTyping);
    const CatalogClosing::Hooks& closing = CatalogClosing::of(*catalog).hooks;
    EXPECT_TRUE(closing.frameworkClose);
    EXPECT_TRUE(closing.showWindows);
    EXPECT_TRUE(closing.embedPending);
    EXPECT_TRUE(closing.commitTyping);
    EXPECT_TRUE(closing.noteClosed);
    EXPECT_TRUE(catalog->openingFinished);
    EXPECT_TRUE(catalog->savePanel);
    EXPECT_TRUE(catalog->errorPresenter);
}

TEST_F(AppDelegateTest, TheStartWindowCarriesTheMenuWhileNoCatalogIsOpen)
{
    Catalog* catalog = controller().openUntitledDocumentAndDisplay(true);
    ASSERT_TRUE(catalog);
    // Either state is right: the start window may not have been made yet, or it exists and is
    // hidden.
    EXPECT_TRUE(!delegate->startWindow() || !delegate->startWindow()->isVisible());
    // Closing the last catalog brings up the start window, whose menu bar keeps the commands
    // reachable.
    controller().finalClose(*catalog);
    ASSERT_TRUE(delegate->startWindow());
    EXPECT_TRUE(delegate->startWindow()->isVisible());
    EXPECT_TRUE(delegate->startWindow()->menuBar());
    controller().openUntitledDocumentAndDisplay(true);
    EXPECT_FALSE(delegate->startWindow()->isVisible());
}

TEST_F(AppDelegateTest, UntitledCatalogAtLaunchWaitsForTheGate)
{
    EXPECT_TRUE(delegate->applicationShouldOpenUntitledFile());
    FullDiskAccessGate::close();
    // The refusal is not lost: the gate remembers that an untitled catalog was wanted, and
    // accessGranted() makes it.
    EXPECT_FALSE(delegate->applicationShouldOpenUntitledFile());
    EXPECT_TRUE(FullDiskAccessGate::wantsUntitledCatalog());
    delegate->accessGranted();
    ASSERT_EQ(controller().documents().size(), 1);
    EXPECT_TRUE(controller().documents().first()->isUntouchedUntitled());
}

TEST_F(AppDelegateTest, QuitWithCancelAtTheSecondCatalogClosesTheFirstAndKeepsRunning)
{
    QList<int> answers { ClosePrompts::firstButton + 1, ClosePrompts::firstButton + 2 }; // Don't Save, Cancel
    int asked = 0;
    const ClosePrompts::Asker asker = [&](const ClosePrompts::Alert&, QWidget*, ClosePrompts::Reply reply) {
        ++asked;
        // Once the two planned answers are used up, a further question gets Cancel, so an
        // unexpected one stops the quit.
        const int response = answers.isEmpty() ? ClosePrompts::firstButton + 2 : answers.takeFirst();
        // Replies from the event loop, after the asker has returned, as an alert answered by a
        // user does. Both values are captured by copy because the asker's parameters are gone by
        // then.
        QTimer::singleShot(0, qApp, [reply, response] { reply(response); });
    };
    // The closing questions of the catalogs opened next, and the quit's own.
    delegate->closingHooks().asker = asker;
    // Set before the catalogs are opened, because closing hooks reach a catalog when it is taken
    // in and later changes are meant for the next ones.
    delegate->quitHooks().asker = asker;
    for (const char* name : { "Left", "Right" }) {
        Catalog* catalog = openCatalog(makeCatalog(QString::fromLatin1(name), 1));
        ASSERT_TRUE(catalog);
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        // A real change, so that closing asks about saving.
        catalog->library().editedRatings.set({ { catalog->library().assets->first().id(), 4 } });
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    }
    delegate->requestQuit();
    // Two questions and one document left: Don't Save closed the first catalog and Cancel kept the
    // second.
    ASSERT_TRUE(test::waitUntil([&] { return asked == 2 && controller().documents().size() == 1; }));
    QCoreApplication::processEvents();
    // Checked after events were processed once more, so a termination already queued would have
    // been counted.
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(QuitGate::approved());
}

// The whole launch with a command line, over a list of catalogs left open by
// the last run.
class AppLaunchTest : public AppDelegateTest {
protected:
    // Makes the delegate without launching it, so that the list of open catalogs can be written
    // before the launch reads it.
    void SetUp() override { makeDelegate(); }

    void leftOpenByTheLastRun(const QStringList& packages)
    {
        OpenCatalogsList& list = delegate->openCatalogs();
        // Goes through the application's own list code, so the stored form is the one the launch
        // expects.
        list.state.model.paths = packages;
        list.write();
        // Empties the list in memory, so what the launch reopens has to come from what was
        // written.
        list.state = {};
    }

    // Runs the whole launch, command line included, and then sets the controller's seams, in the
    // same order as the read-ahead test above.
    void launch(const QStringList& items)
    {
        delegate->launch(items);
        setControllerSeams();
    }

    bool reopenDone() const
    {
        // Has no value until reopening has begun, so "not started" is not mistaken for "finished",
        // which is an empty waiting list.
        const std::optional<LaunchReopen>& reopening = delegate->openCatalogs().state.reopening;
        return reopening && reopening->waiting.isEmpty();
    }
};

TEST_F(AppLaunchTest, TheCatalogOfTheCommandLineOpensFirstTakesItsFilesAndStaysInFront)
{
    const QString left = makeCatalog(QStringLiteral("LeftOpen"), 1);
    const QString other = makeCatalog(QStringLiteral("AlsoLeftOpen"), 1);
    const QString asked = makeCatalog(QStringLiteral("Asked"), 1);
    leftOpenByTheLastRun({ left, other });
    const QString folder = home.file(QStringLiteral("photos"));
    QStringList openOrder;
    launch({ asked, folder });
    // Connecting after launch() is early enough because the catalogs finish opening on the event
    // loop, which has not run yet.
    QObject::connect(&controller(), &CatalogDocumentController::catalogOpened, delegate.get(),
        [&](Catalog* catalog) { openOrder << QFileInfo(catalog->fileURL().value_or(QString())).fileName(); });

    // Three documents: the one asked for and the two left open.
    ASSERT_TRUE(test::waitUntil([&] { return reopenDone() && controller().documents().size() == 3; }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(openOrder.isEmpty());
    EXPECT_EQ(openOrder.first(), QFileInfo(asked).fileName());
    Catalog* catalog = controller().documentFor(asked);
    ASSERT_TRUE(catalog);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().catalog, catalog);
    EXPECT_EQ(added.first().items, QStringList { folder });
    // The catalogs reopened later must not take the front from the one asked for.
    EXPECT_EQ(delegate->frontmostCatalog(), catalog);
    EXPECT_TRUE(controller().documentFor(left));
    EXPECT_TRUE(controller().documentFor(other));
}

// While the command line's catalog is being read, the start window ("No
// catalog is open") stays away; it shows only when nothing could be opened.
TEST_F(AppLaunchTest, TheStartWindowShowsOnlyWhenTheCommandLineOpenedNothing)
{
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : { Case { "a catalog that opens", true }, Case { "a catalog that fails", false } }) {
        SCOPED_TRACE(c.name);
        // Each round gets its own delegate, and the old one, whether from SetUp or the last round,
        // goes before the new one is made.
        delegate.reset();
        makeDelegate();
        const QString package = c.exists ? makeCatalog(QStringLiteral("Opens"), 1)
                                         : home.file(QStringLiteral("Missing.vantorelle"));
        bool startWindowShown = false;
        launch({ package });
        const auto startWindowUp
            = [&] { return delegate->startWindow() && delegate->startWindow()->isVisible(); };
        // Looked at right after the launch and again at each poll. The flag is only ever switched
        // on, so a start window seen once still counts after it has been hidden.
        startWindowShown = startWindowUp();
        ASSERT_TRUE(test::waitUntil([&] {
            startWindowShown = startWindowShown || startWindowUp();
            // Ends on either outcome, a catalog or the start window; the checks below decide which
            // was right.
            return controller().hasDocuments() || startWindowUp();
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(controller().hasDocuments(), c.exists);
        EXPECT_EQ(startWindowShown, !c.exists);
        EXPECT_EQ(startWindowUp(), !c.exists);
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(AppDelegateEndTest, TheApprovedQuitEndsTheRunEvenWhenAWindowRefusesToClose)
{
    // The start window answers a close by asking to quit; ending the run must
    // not depend on every window agreeing to close.
    class Refusing : public QWidget {
    protected:
        // Ignoring the event keeps the window open, so an ending that first asked each window to
        // close would be stopped here.
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    Refusing window;
    window.show();
    // The application's real environment and not the counting one, because the real terminate is
    // what is tested.
    const AppDelegate::Environment system = AppWiring::environment();
    ASSERT_TRUE(system.terminate);
    // Posted, so that it runs inside exec(); a request to leave the loop made before the loop
    // starts would have no effect.
    QTimer::singleShot(0, qApp, [&] { system.terminate(); });
    // Without an end the run stops itself here and fails. The guard ends with
    // the test: fired later, with no loop running, it would make every later
    // modal loop of the process return at once.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    // Zero comes from terminate; the guard would end the loop with 1 after 60000 ms, one minute.
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// What a catalog's file is: its bytes and its modification time.
struct OnDisk {
    QByteArray bytes;
    qint64 modified = 0;
    // Equal only if both members are, so a rewrite with identical bytes still counts as a change
    // through its time.
    bool operator==(const OnDisk&) const = default;
};

OnDisk onDisk(const QString& package)
{
    const QString plist = package + QStringLiteral("/catalog.plist");
    QFile file(plist);
    OnDisk state;
    // A file that cannot be opened leaves the bytes empty.
    if (file.open(QIODevice::ReadOnly))
        state.bytes = file.readAll();
    // Milliseconds, kept only if stat fails below.
    state.modified = QFileInfo(plist).lastModified().toMSecsSinceEpoch();
    struct stat st { };
    // Replaces the time with nanoseconds, which can tell two quick writes apart: 5 s and 7 ns
    // become 5000000007.
    if (::stat(QFile::encodeName(plist).constData(), &st) == 0)
        state.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

// Quit leaves a catalog's file as it was unless the user changed something
// it keeps: nothing changed, Don't Save after a change, and Save with nothing
// changed write nothing, not even a new date; a window the user moved is
// written. The catalogs keep a folder of real photos as an access root.
TEST_F(AppDelegateTest, QuittingWritesACatalogOnlyForWhatTheUserChanged)
{
    enum class Road { untouched, dontSave, saveUnchanged, windowMoved };
    const auto asker = [](const ClosePrompts::Alert&, QWidget*, ClosePrompts::Reply reply) {
        QTimer::singleShot(0, qApp, [reply] { reply(ClosePrompts::firstButton + 1); }); // Don't Save
    };
    // terminated is never reset, so the running number of quits is what each wait compares it
    // with.
    int quits = 0;
    for (const Road road : { Road::untouched, Road::dontSave, Road::saveUnchanged, Road::windowMoved }) {
        SCOPED_TRACE(int(road));
        delegate->closingHooks().asker = asker;
        delegate->quitHooks().asker = asker;
        const QString photos = home.file(QStringLiteral("Photos%1").arg(int(road)));
        QDir().mkpath(photos);
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // A real picture, because the catalog is later waited on until a thumbnail of it has been
        // made.
        ASSERT_TRUE(picture.save(photos + QStringLiteral("/red.jpg")));
        ImageAsset item(QUuid::createUuid(), photos + QStringLiteral("/red.jpg"), QStringLiteral("jpg"));
        // The catalog as a first run leaves it: saved, opened, moved nowhere, quit.
        const QString package = home.file(QStringLiteral("Road%1.vantorelle").arg(int(road)));
        {
            // Lives in its own block, so this catalog is gone before the same package is opened
            // through the controller.
            Catalog first;
            first.library().assets.set({ item });
            first.library().setAccessRoots({ AccessRoot { Bookmark::make(photos), photos } });
            bool saved = false;
            first.save(package, first.fileType(), Document::SaveOperation::saveAs,
                [&](std::exception_ptr) { saved = true; });
            ASSERT_TRUE(test::waitUntil([&] { return saved; }));
        }
        // Opened until its pictures are made and sharpened, then quit: what a
        // first run leaves.
        const auto openSettled = [&]() -> Catalog* {
            // Opens the package and waits until the background work is over: thumbnail cached, no
            // job in the status bar, nothing still working and the item's file stamp known. Work
            // that was still running could otherwise change the catalog after its file has been
            // measured. Gives null if the opening or the wait fails.
            Catalog* opened = openCatalog(package);
            if (!opened || !test::waitUntil([&] { return opened->isReadyForEdits(); }))
                return nullptr;
            ImageLibrary& library = opened->library();
            const bool settled = test::waitUntil(
                [&] {
                    const StatusBarState state = StatusBarState::of(library);
                    return library.thumbnailStore.hasCached(item.id()) && !state.job()
                        && !opened->isStillWorking() && library.assets->size() == 1
                        && library.assets->first().fileStamp();
                },
                std::chrono::seconds(30));
            return settled ? opened : nullptr;
        };
        // Opened and quit once before measuring, so whatever a first run adds to the file is
        // already in it and does not count as a change later.
        ASSERT_TRUE(openSettled());
        delegate->requestQuit();
        ++quits;
        ASSERT_TRUE(test::waitUntil([&] { return terminated == quits; }));
        // The process lives on after the counted termination, so the approval is withdrawn by
        // hand; otherwise the next quit would start out approved.
        QuitGate::resetApproval();

        Catalog* catalog = openSettled();
        ASSERT_TRUE(catalog);
        auto* window = dynamic_cast<CatalogWindow*>(controller().windowOf(catalog));
        ASSERT_TRUE(window);
        // Waits for the placing to end, so that the only move after the measurement is the test's
        // own.
        ASSERT_TRUE(test::waitUntil([&] { return !window->isBeingPlaced(); }, std::chrono::seconds(20)));
        const OnDisk before = onDisk(package);
        switch (road) {
        case Road::untouched:
            break;
        case Road::dontSave:
            // A change the file would keep; the asker answers Don't Save, so it must not get
            // there.
            catalog->library().editedRatings.set({ { item.id(), 4 } });
            ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
            break;
        case Road::saveUnchanged: {
            bool done = false;
            catalog->saveDocument([&](bool) { done = true; });
            ASSERT_TRUE(test::waitUntil([&] { return done; }));
            // Compared right after the save as well, so a write by the save is told from one by
            // the quit.
            EXPECT_EQ(onDisk(package), before);
            break;
        }
        case Road::windowMoved:
            // A window at (100, 100) goes to (140, 130); no question about it is answered with a
            // save, yet the new place has to be written.
            window->move(window->pos() + QPoint(40, 30));
            break;
        }
        // Read before the quit closes the window. The frame's corner is what the saved frame is
        // compared with.
        const QPoint movedTo = window->frameGeometry().topLeft();
        delegate->requestQuit();
        ++quits;
        ASSERT_TRUE(test::waitUntil([&] { return terminated == quits; }));
        QuitGate::resetApproval();
        const OnDisk after = onDisk(package);
        if (road != Road::windowMoved) {
            EXPECT_EQ(after.modified, before.modified);
            EXPECT_EQ(after.bytes, before.bytes);
            continue;
        }
        // Read back through the catalog format, so the check is on what a later opening would get.
        const CatalogData written = CatalogFormat::load(after.bytes).data;
        ASSERT_TRUE(written.windowFrame);
        EXPECT_EQ(written.windowFrame->value(0), movedTo.x());
        EXPECT_EQ(written.windowFrame->value(1), movedTo.y());
    }
}

TEST_F(AppDelegateTest, QuitWithNothingToAskClosesEveryCatalogAndEnds)
{
    // One catalog with an item and one without, neither edited, so the quit has nothing to ask and
    // no asker is set.
    ASSERT_TRUE(openCatalog(makeCatalog(QStringLiteral("Quiet"), 1)));
    ASSERT_TRUE(openCatalog(makeCatalog(QStringLiteral("Calm"))));
    delegate->requestQuit();
    ASSERT_TRUE(test::waitUntil([&] { return terminated == 1; }));
    EXPECT_FALSE(controller().hasDocuments());
    EXPECT_TRUE(QuitGate::approved());
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// "Embed and Save" of the close questions writes the pending annotations into
// the files through the catalog's embed run, and words what it could not write.
TEST_F(AppDelegateTest, EmbedAndSaveWritesThePendingAnnotationsIntoTheFiles)
{
    // The file is made with one tool and read back with the other, so without both there is
    // nothing to check against and the test is skipped.
    if (test::findTool(QStringLiteral("exiftool")).isEmpty()
        || test::findTool(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    ASSERT_TRUE(delegate->closingHooks().embedPending);
    const QString path = home.file(QStringLiteral("photo.jpg"));
    QProcess convert;
    convert.start(QStringLiteral("convert"),
        { QStringLiteral("-size"), QStringLiteral("8x8"), QStringLiteral("xc:red"), path });
    ASSERT_TRUE(convert.waitForFinished(60000) && QFile::exists(path));
    ImageLibrary library;
    // Declared after the library it is built on, so it is destroyed first.
    CatalogWork work(library);
    ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    AssetMetadata record;
    record.extendedMetadata = ExtendedMetadata();
    item.setMetadata(record);
    library.assets.set({ item });
    // Set through the library and not on the item, so that it is noted as a change still to be
    // embedded.
    library.setRating(5, { item.id() });
    ASSERT_TRUE(library.hasPendingEmbeds());

    // No value means no reply yet, while an empty list means that everything was written; a plain
    // list could not tell the two apart.
    std::optional<QList<ClosePrompts::EmbedFailure>> failures;
    delegate->closingHooks().embedPending(
        library, [&](QList<ClosePrompts::EmbedFailure> reply) { failures = reply; });
    ASSERT_TRUE(test::waitUntil([&] { return failures.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(failures->isEmpty());
    EXPECT_FALSE(library.hasPendingEmbeds());
    QProcess exiftool;
    // Asks a separate program for the XMP rating, so the check does not rely on the application's
    // own reading. -s3 prints the bare value, and the line end is trimmed before comparing with
    // "5".
    exiftool.start(
        QStringLiteral("exiftool"), { QStringLiteral("-s3"), QStringLiteral("-XMP-xmp:Rating"), path });
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    EXPECT_EQ(exiftool.readAllStandardOutput().trimmed(), QByteArray("5"));

    ASSERT_TRUE(delegate->closingHooks().embedFailureText);
    // The failure is made up from the refusal's code, so the wording is tested without a read-only
    // file.
    EXPECT_EQ(delegate->closingHooks().embedFailureText(
                  { { path, Refusal { Refusal::Kind::readOnlyFile, {} }.code() } }),
        QStringLiteral("Could not embed 1 file: it is read-only. Its changes are kept in the catalog."));
}

// "Open Backup" in an open catalog's alert opens the backup the damaged
// catalog offers as a catalog of the application.
TEST_F(AppDelegateTest, TheBackupADamagedCatalogOffersOpensAsACatalog)
{
    DocumentError damaged(QString::fromLatin1(Catalog::openDomain), Catalog::damagedWithBackup,
        QStringLiteral("This catalog cannot be opened because it is damaged."), QString());
    // The order matters: the answer is an index into these options, so 0 below means Open Backup.
    damaged.recoveryOptions = { QStringLiteral("Open Backup"), QStringLiteral("Cancel") };
    // The backup is an ordinary catalog that opens; only the error is invented, and no damaged
    // package is needed.
    damaged.filePath = makeCatalog(QStringLiteral("Work backup"));
    const auto openNames = [this] {
        QStringList names;
        for (const Catalog* catalog : controller().documents())
            names << (catalog->fileURL() ? QFileInfo(*catalog->fileURL()).fileName() : QString());
        // Sorted, so the order of opening does not matter. "Work backup" comes before
        // "Work.vantorelle" because a space sorts before a dot.
        names.sort();
        return names;
    };
    // The alerts of the catalogs opened next.
    delegate->presenterHooks().asker = [](const CatalogAlerts::Alert&, CatalogAlerts::Answered answered) {
        // An alert can come without an answer function, and calling an empty one would throw.
        if (answered)
            answered(0); // Open Backup
    };
    // Opened after the asker is set, so its presenter gets the automatic answer.
    Catalog* work = openCatalog(makeCatalog(QStringLiteral("Work")));
    ASSERT_TRUE(work && work->errorPresenter);
    work->errorPresenter(*work, damaged);
    const bool opened = test::waitUntil([&] { return openNames().size() == 2; });
    // Expected and not asserted, so a timeout still goes on to the comparison, which prints the
    // names that were open.
    EXPECT_TRUE(opened);
    EXPECT_EQ(openNames(),
        (QStringList { QStringLiteral("Work backup.vantorelle"), QStringLiteral("Work.vantorelle") }));
}

// Vantorelle ▸ Settings… opens the one Settings window, whose device count
// sees the open catalogs and whose Reset Warnings forgets this run's choices;
// Check for Updates… in a build without update settings says why it cannot check.
TEST_F(AppDelegateTest, SettingsAndCheckForUpdatesAnswerFromTheApplicationMenu)
{
    QAction* settingsItem = delegate->mainMenu()->item("showPreferences:");
    ASSERT_TRUE(settingsItem);
    EXPECT_EQ(settingsItem->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    settingsItem->trigger();
    SettingsWindow* window = SettingsWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    settingsItem->trigger();
    // Closing only hides the window: the menu brings back the same object instead of a second one.
    EXPECT_EQ(SettingsWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();

    Catalog* catalog = openCatalog(makeCatalog(QStringLiteral("Devices"), 3));
    ASSERT_TRUE(catalog);
    const SettingsServices services = delegate->settingsServices();
    const QList<GPSDevicesCounter::Source> sources = services.catalogs();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].items.size(), 3);
    // A catalog's source is identified by the address of its library, which is unique among the
    // open ones.
    EXPECT_EQ(sources[0].id, reinterpret_cast<std::uintptr_t>(&catalog->library()));

    // Both notices are first put into the "already shown" state, so the reset has something to
    // undo.
    RefusalNotice::thisSession().insert(RefusalNotice::Kind::embed);
    RotationCatalogOnlyNotice::shownThisSession() = true;
    services.thisRun.forgetSilencedRefusals();
    services.thisRun.showRotationNoticeAgain();
    EXPECT_TRUE(RefusalNotice::thisSession().isEmpty());
    EXPECT_FALSE(RotationCatalogOnlyNotice::shownThisSession());
    // The Time Zones tab runs the application's own checks, whose muted kinds the reset forgets.
    TimeZoneChecks& checks = delegate->timeZoneChecks();
    // Compared by address: with a separate set of checks, the reset would unmute kinds that the
    // application never asks about.
    EXPECT_EQ(services.timeZoneChecks, &checks);
    checks.muteForSession(TimeZoneData::Alert::cantCheck);
    services.thisRun.unmuteTimeZoneAlerts();
    EXPECT_FALSE(checks.mutedForSession(TimeZoneData::Alert::cantCheck));

    QStringList alerts;
    // The checker is shared by the whole process, so its presenter is put back after the trigger
    // for whatever uses it next.
    const auto saved = UpdateChecker::shared().present;
    UpdateChecker::shared().present = [&](const UpdateChecker::Alert& alert) { alerts << alert.message; };
    // The alert has to come while trigger() runs, since the presenter is restored on the next
    // line.
    delegate->mainMenu()->item("checkForUpdates:")->trigger();
    UpdateChecker::shared().present = saved;
    EXPECT_EQ(alerts, QStringList { "Vantorelle cannot check for updates yet." });
}

// The application menu's about item, the Help menu's guide and the credits'
// licence links answer in the running application.
TEST_F(AppDelegateTest, AboutHelpAndLicenceWindowsOpenFromTheMenus)
{
    ASSERT_TRUE(delegate->mainMenu());
    QAction* about = delegate->mainMenu()->item(QStringLiteral("showAboutPanel:"));
    ASSERT_TRUE(about);
    about->trigger();
    AboutWindow* window = AboutWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // A licence link of the credits reaches the delegate, which opens its window;
    // an unknown component only beeps.
    const int before = beeps;
    // Follows the route of a clicked link, from the window to the delegate; the unknown link
    // further down is given to the delegate directly.
    window->openLink(QUrl(QStringLiteral("vantorelle://license/tzdb")));
    QWidget* licence = LicenseWindow::existing(QStringLiteral("tzdb"));
    ASSERT_TRUE(licence);
    EXPECT_TRUE(licence->isVisible());
    EXPECT_EQ(licence->windowTitle(), QStringLiteral("Time Zone Database"));
    delegate->handleInternalURL(QStringLiteral("vantorelle://license/nothing"));
    EXPECT_EQ(beeps, before + 1);

    QAction* guide = delegate->mainMenu()->item(QStringLiteral("showUserGuide:"));
    ASSERT_TRUE(guide);
    guide->trigger();
    ASSERT_TRUE(HelpWindow::existing());
    EXPECT_TRUE(HelpWindow::existing()->isVisible());
    // These windows are reached through static functions and not owned by the test, so it closes
    // them itself.
    window->close();
    licence->close();
    HelpWindow::existing()->close();
}

} // namespace
} // namespace vt
