#include "app/ui/CatalogDocumentController.h"
#include "app/FullDiskAccessGate.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "library/ImageLibrary.h"
#include "platform/DocumentError.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"
#include "window/ui/CatalogWindow.h"

#include <QDir>
#include <QFile>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tuple>

namespace vt {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Opened {
    bool done = false;
    Catalog* document = nullptr;
    bool alreadyOpen = false;
    std::exception_ptr error;
};

// Catalog packages saved by the catalog's own code into a private data home,
// and a controller whose panels, beeps and settings are the test's.
class CatalogDocumentControllerTest : public ::testing::Test {
protected:
    test::TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    UserDefaults settings { home.file(QStringLiteral("Defaults.json")) };
    std::unique_ptr<CatalogDocumentController> controller;
    int beeps = 0;
    int panels = 0;
    QList<DocumentError> shownErrors;

    void SetUp() override
    {
        FullDiskAccessGate::reset();
        controller = std::make_unique<CatalogDocumentController>();
        controller->makeWindow = &AppWiring::catalogWindow;
        controller->recentStore = &settings;
        controller->beep = [this] { ++beeps; };
        controller->openPanel = [this](QWidget*) {
            ++panels;
            return QStringList();
        };
        controller->presentOpenError = [this](const DocumentError& error) { shownErrors << error; };
    }

    void TearDown() override
    {
        controller.reset();
        FullDiskAccessGate::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A package of `items` files, saved with Save As by an untitled catalog.
    QString makeCatalog(const QString& name, int items = 1)
    {
        ImageLibrary::Items assets;
        for (int i = 0; i < items; ++i)
            assets << ImageAsset(QUuid::createUuid(),
                home.file(QStringLiteral("photos/%1-%2.jpg").arg(name).arg(i)), QStringLiteral("jpg"));
        return test::savedCatalog(home.file(name + QStringLiteral(".vantorelle")), assets);
    }

    Opened open(const QString& path)
    {
        auto result = std::make_shared<Opened>();
        controller->openDocument(
            path, false, [result](Catalog* document, bool alreadyOpen, std::exception_ptr error) {
                result->done = true;
                result->document = document;
                result->alreadyOpen = alreadyOpen;
                result->error = error;
            });
        EXPECT_TRUE(test::waitUntil([&] { return result->done; }));
        return *result;
    }

    Catalog* untitled()
    {
        Catalog* catalog = controller->openUntitledDocumentAndDisplay(false);
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }
};

TEST_F(CatalogDocumentControllerTest, OpenedCatalogReplacesTheLoneUntouchedUntitledOne)
{
    const QString package = makeCatalog(QStringLiteral("Trip"), 3);
    untitled();
    const Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    EXPECT_FALSE(opened.error);
    EXPECT_FALSE(opened.alreadyOpen);
    EXPECT_EQ(controller->documents(), QList<Catalog*> { opened.document });
    EXPECT_EQ(opened.document->library().assets->size(), 3);
    auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
    ASSERT_TRUE(window);
    EXPECT_TRUE(test::waitUntil([&] { return window->rowCount() == 3; }));
    EXPECT_EQ(window->rowText(0, 0), QStringLiteral("Trip-0.jpg"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trip"));
}

TEST_F(CatalogDocumentControllerTest, RatingTheSelectionFromTheMenuEditsTheCatalog)
{
    const Opened opened = open(makeCatalog(QStringLiteral("Rated"), 3));
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(test::waitUntil([&] { return opened.document->isReadyForEdits(); }));
    auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
    ASSERT_TRUE(test::waitUntil([&] { return window->rowCount() == 3; }));
    CommandResponder* commands = window->windowCommands();
    ASSERT_TRUE(commands && commands->answers(QStringLiteral("setRatingFromMenu:")));

    MenuItemState four { QStringLiteral("setRatingFromMenu:") };
    four.tag = 4;
    EXPECT_FALSE(commands->validateMenuItem(four)); // nothing selected

    const QUuid second = opened.document->library().assets->at(1).id();
    window->selectItems({ second });
    EXPECT_TRUE(commands->validateMenuItem(four));
    EXPECT_FALSE(four.checked);
    commands->perform(four);
    EXPECT_TRUE(test::waitUntil([&] { return window->rowText(1, 2) == QString(4, QChar(0x2605)); }));
    EXPECT_TRUE(commands->validateMenuItem(four));
    EXPECT_TRUE(four.checked);
    EXPECT_TRUE(test::waitUntil([&] { return opened.document->isDocumentEdited(); }));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Edited")));
    EXPECT_EQ(window->rowText(0, 2), QString());
}

TEST_F(CatalogDocumentControllerTest, RatingsBeyondTheStarsDrawAtMostFiveStars)
{
    const Opened opened = open(makeCatalog(QStringLiteral("Rated"), 3));
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(test::waitUntil([&] { return opened.document->isReadyForEdits(); }));
    auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
    ASSERT_TRUE(test::waitUntil([&] { return window->rowCount() == 3; }));
    ImageLibrary& library = opened.document->library();
    // The command takes any number; what is drawn must not follow it.
    library.setRating(100000, { library.assets->at(0).id() });
    library.setRating(-1, { library.assets->at(1).id() });
    library.setRating(-40, { library.assets->at(2).id() });
    EXPECT_TRUE(test::waitUntil([&] { return window->rowText(0, 2) == QString(5, QChar(0x2605)); }))
        << window->rowText(0, 2).size();
    EXPECT_EQ(window->rowText(1, 2), QString());
    EXPECT_EQ(window->rowText(2, 2), QString());
}

TEST_F(CatalogDocumentControllerTest, UntitledCatalogsStayUnlessExactlyOneUntouchedOne)
{
    const QString first = makeCatalog(QStringLiteral("First"));
    const QString second = makeCatalog(QStringLiteral("Second"));

    // Two untouched untitled catalogs: both stay.
    Catalog* a = untitled();
    Catalog* b = untitled();
    const Opened one = open(first);
    EXPECT_EQ(controller->documents(), (QList<Catalog*> { a, b, one.document }));

    // An untitled catalog that once held an item is not untouched.
    controller->finalClose(*one.document);
    controller->finalClose(*b);
    a->library().assets.set(
        { ImageAsset(QUuid::createUuid(), QStringLiteral("/x.jpg"), QStringLiteral("jpg")) });
    a->library().assets.set({});
    const Opened two = open(second);
    EXPECT_EQ(controller->documents(), (QList<Catalog*> { a, two.document }));
}

TEST_F(CatalogDocumentControllerTest, AlreadyOpenCatalogComesForwardAndUntitledStays)
{
    const QString package = makeCatalog(QStringLiteral("Again"));
    const Opened first = open(package);
    Catalog* blank = untitled();
    const Opened again = open(QDir(home.path()).filePath(QStringLiteral("./Again.vantorelle")));
    EXPECT_TRUE(again.alreadyOpen);
    EXPECT_EQ(again.document, first.document);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(controller->documents(), (QList<Catalog*> { first.document, blank }));
}

TEST_F(CatalogDocumentControllerTest, OpensAskedTogetherAreReadOnceAndFinishInTheOrderAsked)
{
    const QString big = makeCatalog(QStringLiteral("Big"), 400);
    const QString small = makeCatalog(QStringLiteral("Small"));
    std::vector<std::pair<QString, Opened>> finished;
    auto ask = [&](const QString& path, const QString& name) {
        controller->openDocument(
            path, false, [&finished, name](Catalog* document, bool alreadyOpen, std::exception_ptr error) {
                finished.push_back({ name, Opened { true, document, alreadyOpen, error } });
            });
    };
    ask(big, QStringLiteral("big"));
    ask(small, QStringLiteral("small"));
    ask(QDir(home.path()).filePath(QStringLiteral("./Big.vantorelle")), QStringLiteral("big again"));
    // Reading runs off the main thread: nothing is there until it ends.
    EXPECT_TRUE(controller->documents().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 3; }));

    ASSERT_EQ(controller->documents().size(), 2);
    Catalog* first = controller->documents().at(0);
    EXPECT_EQ(first->fileURL(), PathText::canonical(big));
    EXPECT_EQ(first->library().assets->size(), 400);
    EXPECT_EQ(controller->documents().at(1)->fileURL(), PathText::canonical(small));
    EXPECT_EQ(finished[0].first, QStringLiteral("big"));
    EXPECT_EQ(finished[0].second.document, first);
    EXPECT_FALSE(finished[0].second.alreadyOpen);
    EXPECT_EQ(finished[1].first, QStringLiteral("big again"));
    EXPECT_EQ(finished[1].second.document, first);
    EXPECT_TRUE(finished[1].second.alreadyOpen);
    EXPECT_EQ(finished[2].first, QStringLiteral("small"));
    for (const auto& [name, opened] : finished)
        EXPECT_FALSE(opened.error) << name.toStdString();
}

TEST_F(CatalogDocumentControllerTest, AControllerGoneWhileACatalogIsReadWaitsForTheReadingAndAnswersNothing)
{
    const QString big = makeCatalog(QStringLiteral("Big"), 2000);
    bool answered = false;
    controller->openDocument(
        big, false, [&answered](Catalog*, bool, std::exception_ptr) { answered = true; });
    controller.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST_F(CatalogDocumentControllerTest, FailedOpenLeavesTheUntitledCatalogAndReportsTheError)
{
    const QString package = makeCatalog(QStringLiteral("Broken"));
    QFile plist(package + QStringLiteral("/catalog.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plist.write("not a property list");
    plist.close();
    Catalog* blank = untitled();
    const Opened opened = open(package);
    EXPECT_FALSE(opened.document);
    ASSERT_TRUE(opened.error);
    EXPECT_FALSE(CatalogDocumentController::isUserCancelled(opened.error));
    EXPECT_FALSE(CatalogDocumentController::openError(opened.error).description.isEmpty());
    EXPECT_EQ(controller->documents(), QList<Catalog*> { blank });
    // A missing package fails the same way.
    EXPECT_TRUE(open(home.file(QStringLiteral("Gone.vantorelle"))).error);
}

TEST_F(CatalogDocumentControllerTest, GateHoldsOpensAndRunsThemInOrderWhenItOpens)
{
    const QString first = makeCatalog(QStringLiteral("One"));
    const QString second = makeCatalog(QStringLiteral("Two"));
    FullDiskAccessGate::close();
    QStringList completed;
    for (const QString& path : { first, second })
        controller->openDocument(
            path, false, [&completed, path](Catalog* document, bool, std::exception_ptr) {
                if (document)
                    completed << path;
            });
    controller->newDocument();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->documents().isEmpty());
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_EQ(FullDiskAccessGate::heldCount(), 2);
    EXPECT_TRUE(FullDiskAccessGate::wantsUntitledCatalog());

    FullDiskAccessGate::open();
    EXPECT_TRUE(test::waitUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed, (QStringList { first, second }));
    ASSERT_EQ(controller->documents().size(), 2);
    EXPECT_EQ(controller->documents().at(0)->fileURL(), first);
    EXPECT_EQ(controller->documents().at(1)->fileURL(), second);
}

TEST_F(CatalogDocumentControllerTest, OpenPanelBeepsWhileTheGateIsClosed)
{
    FullDiskAccessGate::close();
    controller->openDocumentWithPanel();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(panels, 0);
    EXPECT_EQ(FullDiskAccessGate::heldCount(), 0);
    FullDiskAccessGate::open();
    controller->openDocumentWithPanel();
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(beeps, 1);
}

TEST_F(CatalogDocumentControllerTest, NewDocumentWhileTheGateIsClosedWaitsForIt)
{
    FullDiskAccessGate::close();
    controller->newDocument();
    EXPECT_FALSE(controller->hasDocuments());
    FullDiskAccessGate::open(
        { [this] { return controller->hasDocuments(); }, [this] { controller->newDocument(); } });
    ASSERT_EQ(controller->documents().size(), 1);
    EXPECT_TRUE(controller->documents().first()->isUntouchedUntitled());
}

TEST_F(CatalogDocumentControllerTest, PanelOpensTheChosenCatalogAndShowsFailures)
{
    const QString good = makeCatalog(QStringLiteral("Chosen"));
    const QString missing = home.file(QStringLiteral("Missing.vantorelle"));
    controller->openPanel = [&](QWidget*) { return QStringList { good, missing }; };
    controller->openDocumentWithPanel();
    EXPECT_TRUE(test::waitUntil([&] { return shownErrors.size() == 1; }));
    ASSERT_EQ(controller->documents().size(), 1);
    EXPECT_EQ(controller->documents().first()->fileURL(), good);
}

TEST_F(CatalogDocumentControllerTest, RestorationRefusedByTheListEndsUserCancelled)
{
    const QString package = makeCatalog(QStringLiteral("Restored"));
    controller->mayRestore = [](const QString&) { return false; };
    bool done = false;
    std::exception_ptr failure;
    controller->reopenDocument(
        std::nullopt, package, false, [&](Catalog* document, bool, std::exception_ptr error) {
            done = true;
            EXPECT_FALSE(document);
            failure = error;
        });
    EXPECT_TRUE(done);
    EXPECT_TRUE(CatalogDocumentController::isUserCancelled(failure));
    EXPECT_FALSE(controller->hasDocuments());

    controller->mayRestore = [&](const QString& path) { return path == package; };
    done = false;
    controller->reopenDocument(std::nullopt, package, false,
        [&](Catalog* document, bool, std::exception_ptr) { done = document != nullptr; });
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
}

TEST_F(CatalogDocumentControllerTest, RecentListDropsCatalogsGoneFromTheirFolderButKeepsThoseOnAbsentDrives)
{
    const QString kept = makeCatalog(QStringLiteral("Kept"));
    const QString deleted = makeCatalog(QStringLiteral("Deleted"));
    open(kept);
    open(deleted);
    controller->noteNewRecentDocument(QStringLiteral("/media/nobody-here/Drive/Far.vantorelle"));
    ASSERT_TRUE(QDir(deleted).removeRecursively());
    EXPECT_EQ(controller->recentDocumentURLs(),
        (QStringList { QStringLiteral("/media/nobody-here/Drive/Far.vantorelle"), kept }));
}

TEST_F(CatalogDocumentControllerTest, CloseButtonAsksTheCloseQuestions)
{
    const QString package = makeCatalog(QStringLiteral("Closing"));
    const Opened opened = open(package);
    bool answer = false;
    int asked = 0;
    controller->closeQuestions = [&](Catalog&, std::function<void(bool)> reply) {
        ++asked;
        reply(answer);
    };
    QSignalSpy last(controller.get(), &CatalogDocumentController::lastCatalogClosed);
    auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
    window->show();
    window->close();
    EXPECT_TRUE(test::waitUntil([&] { return asked == 1; }));
    EXPECT_TRUE(controller->hasDocuments());
    answer = true;
    window->close();
    EXPECT_TRUE(test::waitUntil([&] { return !controller->hasDocuments(); }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(last.count(), 1);
}

// Opening a catalog in its window and closing it again without an edit leaves
// its package as it was: catalog.plist's bytes and date, and no file of a
// write. The first closing stores where the window stood, which the package
// did not hold yet; from then on the window manager putting the window back
// there is no change.
TEST_F(CatalogDocumentControllerTest, OpeningAndClosingWithoutAnEditWritesNothing)
{
    const QString package = makeCatalog(QStringLiteral("Quiet"), 3);
    const QString plist = package + QStringLiteral("/catalog.plist");
    controller->closeQuestions = [](Catalog&, std::function<void(bool)> reply) { reply(true); };
    const auto openAndClose = [&] {
        const Opened opened = open(package);
        ASSERT_TRUE(opened.document);
        ASSERT_TRUE(test::waitUntil([&] { return opened.document->isReadyForEdits(); }));
        auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
        ASSERT_TRUE(window);
        window->show();
        // As a window manager placing the window tells it, where it already stands.
        QMoveEvent moved(window->pos(), window->pos());
        QCoreApplication::sendEvent(window, &moved);
        QResizeEvent resized(window->size(), window->size());
        QCoreApplication::sendEvent(window, &resized);
        window->close();
        ASSERT_TRUE(test::waitUntil([&] { return !controller->hasDocuments(); }));
    };
    const auto stamp = [&] {
        struct stat st { };
        ::stat(plist.toUtf8().constData(), &st);
        return std::make_tuple(qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec));
    };
    EXPECT_FALSE(CatalogFormat::load(readAll(plist)).data.windowFrame);
    openAndClose();
    EXPECT_TRUE(CatalogFormat::load(readAll(plist)).data.windowFrame);
    const QByteArray bytes = readAll(plist);
    const auto before = stamp();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openAndClose();
        EXPECT_EQ(stamp(), before);
        EXPECT_EQ(readAll(plist), bytes);
        const QStringList left
            = QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            + QDir(package + QStringLiteral("/Thumbnails"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.filter(QStringLiteral(".vantorelle-saving-")).isEmpty())
            << left.join(' ').toStdString();
    }
}

// A maximised or full-screen window (the slideshow's full screen among them)
// stands where the desktop put it: closing stores no such frame.
TEST_F(CatalogDocumentControllerTest, AMaximisedOrFullScreenFrameIsNotKept)
{
    const QString package = makeCatalog(QStringLiteral("Wide"), 2);
    const QString plist = package + QStringLiteral("/catalog.plist");
    controller->closeQuestions = [](Catalog&, std::function<void(bool)> reply) { reply(true); };
    for (const bool full : { false, true }) {
        SCOPED_TRACE(full ? "full screen" : "maximised");
        const Opened opened = open(package);
        ASSERT_TRUE(opened.document);
        ASSERT_TRUE(test::waitUntil([&] { return opened.document->isReadyForEdits(); }));
        auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(opened.document));
        ASSERT_TRUE(window);
        window->show();
        if (full)
            window->showFullScreen();
        else
            window->showMaximized();
        QMoveEvent moved(window->pos() + QPoint(5, 5), window->pos());
        QCoreApplication::sendEvent(window, &moved);
        QResizeEvent resized(window->size(), window->size() - QSize(5, 5));
        QCoreApplication::sendEvent(window, &resized);
        window->close();
        ASSERT_TRUE(test::waitUntil([&] { return !controller->hasDocuments(); }));
        EXPECT_FALSE(CatalogFormat::load(readAll(plist)).data.windowFrame);
    }
}

TEST_F(CatalogDocumentControllerTest, WindowTitleAndStatusFollowTheCatalog)
{
    EXPECT_EQ(CatalogWindow::titleFor(QStringLiteral("Trip"), false, false), QStringLiteral("Trip"));
    EXPECT_EQ(CatalogWindow::titleFor(QStringLiteral("Trip"), true, true),
        QStringLiteral("Trip (Read-Only) - Edited"));
    Catalog* blank = untitled();
    auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(blank));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    blank->updateChangeCount(Document::ChangeKind::done);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled - Edited"));
    CatalogWindow::showStatusMessage(blank->library(), QStringLiteral("Hello"));
    EXPECT_TRUE(test::waitUntil([&] { return window->statusText() == QStringLiteral("Hello"); }));
}

TEST_F(CatalogDocumentControllerTest, UntitledWindowsAreNumberedWithTheLowestFreeNumber)
{
    Catalog* first = untitled();
    Catalog* second = untitled();
    Catalog* third = untitled();
    const auto title = [this](Catalog* catalog) {
        auto* window = qobject_cast<CatalogWindow*>(controller->windowOf(catalog));
        return window ? window->windowTitle() : QString();
    };
    EXPECT_EQ(title(first), QStringLiteral("Untitled"));
    EXPECT_EQ(title(second), QStringLiteral("Untitled 2"));
    EXPECT_EQ(title(third), QStringLiteral("Untitled 3"));
    // The name a save proposes is the same.
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    // A closed one's number is given to the next new window.
    controller->closeDocument(*second);
    EXPECT_EQ(title(untitled()), QStringLiteral("Untitled 2"));
    EXPECT_EQ(title(untitled()), QStringLiteral("Untitled 4"));
    // The lowest number not held, whatever the order they are held in.
    EXPECT_EQ(Document::nextUntitledNumber({ 2, 1, 4 }), 3);
    EXPECT_EQ(Document::nextUntitledNumber({}), 1);
}

} // namespace
} // namespace vt
