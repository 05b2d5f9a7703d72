#include "window/ui/CatalogWindowController.h"

#include "app/ui/CommandRouter.h"
#include "app/ui/MainMenu.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/Catalog.h"
#include "content/WindowFit.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "library/SortField.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "window/FileManagerReveal.h"
#include "window/VolumeEvents.h"
#include "window/ui/AddFlow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/FileRechecks.h"
#include "window/ui/RenameFlow.h"
#include "window/ui/WindowAlerts.h"
#include "window/ui/WindowNotices.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <sys/mount.h>

namespace vt {
namespace {

// A shown catalog window with the main menu, its alerts answered by the test.
class CatalogWindowControllerTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    Catalog catalog;
    CommandRouter router;
    std::unique_ptr<ZoomKeyMainMenu> bar = MainMenu::build(router);
    std::unique_ptr<CatalogWindow> window;
    ImageAsset a = test::picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& e) { e.setRating(1); });
    ImageAsset b = test::picture(QStringLiteral("b.png"));
    ImageAsset c = test::picture(QStringLiteral("c.cr2"));
    QList<WindowAlerts::Alert> alerts;
    QList<int> answers; // the buttons the user presses, in turn; OK when none is left
    QList<bool> suppressions;
    int beeps = 0;
    WindowAlerts::Asker savedAsker;
    std::function<void()> savedBeep;

    void SetUp() override
    {
        UserDefaults::shared().remove(QStringLiteral("VT.rebuild.suppressCaseAConfirm"));
        UserDefaults::shared().remove(QStringLiteral("VT.suppressRotationCatalogOnlyNotice"));
        savedAsker = WindowAlerts::asker();
        savedBeep = ImageLibrary::hooks().beep;
        WindowAlerts::asker() = [this](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
            alerts << alert;
            WindowAlerts::Answer answer;
            answer.index = answers.isEmpty() ? 0 : answers.takeFirst();
            answer.suppress = suppressions.isEmpty() ? false : suppressions.takeFirst();
            if (answered)
                answered(answer);
        };
        ImageLibrary::hooks().beep = [this] { ++beeps; };
        library().assets.set({ a, b, c });
        library().recomputeDisplayed();
        window = std::make_unique<CatalogWindow>(catalog);
        bar->attach(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        catalog.makeWindowControllers();
        ASSERT_TRUE(test::waitUntil([&] { return catalog.isReadyForEdits(); }));
    }

    void TearDown() override
    {
        window.reset();
        WindowAlerts::asker() = savedAsker;
        ImageLibrary::hooks().beep = savedBeep;
        CatalogWindowController::hooks() = {};
        for (FileListWindow* list : QList<FileListWindow*>(FileListWindow::open()))
            delete list;
    }

    ImageLibrary& library() { return catalog.library(); }
    CatalogWindowController& controller() { return window->controller(); }

    void press(int key, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(window->windowHandle(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    MenuItemState validated(const QString& action)
    {
        QAction* item = bar->item(action);
        EXPECT_TRUE(item) << action.toStdString();
        return item ? bar->validateItem(item) : MenuItemState {};
    }
    QAction* itemWithData(const QString& action, const QVariant& data)
    {
        for (QAction* item : bar->items())
            if (item->property("vtAction").toString() == action && item->data() == data)
                return item;
        return nullptr;
    }
};

TEST_F(CatalogWindowControllerTest, CtrlZTakesBackARatingChosenFromTheMenu)
{
    EXPECT_FALSE(validated(QStringLiteral("undoLastAction:")).enabled);
    library().selectedIDs.set({ a.id() });
    press(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(library().editedRatings->value(a.id()), 3);
    const MenuItemState undo = validated(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.title, QStringLiteral("Undo Edit Rating"));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(library().editedRatings->contains(a.id()));
    EXPECT_EQ(library().effectiveRating(test::itemOf(library(), a.id())), 1);
    EXPECT_TRUE(validated(QStringLiteral("redoLastAction:")).enabled);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(library().editedRatings->value(a.id()), 3);
}

TEST_F(CatalogWindowControllerTest, SelectAllSortAndViewCommandsReachTheLibrary)
{
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(library().selectedIDs.get(), (ImageLibrary::IDSet { a.id(), b.id(), c.id() }));

    QAction* byName = itemWithData(QStringLiteral("sortByField:"), QStringLiteral("name"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(bar->validateItem(byName).enabled);
    bar->activate(byName);
    EXPECT_EQ(library().sortField.get(), SortField::name);
    EXPECT_TRUE(bar->validateItem(byName).checked);
    EXPECT_TRUE(validated(QStringLiteral("invertSortOrder:")).enabled);
    const bool ascending = library().sortAscending.get();
    router.send(QStringLiteral("invertSortOrder:"));
    EXPECT_NE(library().sortAscending.get(), ascending);

    // Switching to the media view keeps the first selected shown item only.
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::media);
    EXPECT_EQ(library().selectedIDs->size(), 1);
    EXPECT_FALSE(validated(QStringLiteral("selectAll:")).enabled);
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::media);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::list);
}

TEST_F(CatalogWindowControllerTest, CommandsOfPartsNotBuiltStayDisabled)
{
    library().selectedIDs.set({ a.id() });
    EXPECT_TRUE(validated(QStringLiteral("removeFromGrid:")).enabled);
    EXPECT_TRUE(validated(QStringLiteral("rotateClockwise:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("moveToTrash:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("relocateSelected:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("toggleMapWindow:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("embedLabelsToFiles:")).enabled);
    CatalogWindowController::hooks().embedPendingLabels
        = [](ImageLibrary&, const QSet<QUuid>&, std::function<void(CatalogWindowController::EmbedResult)>) {};
    EXPECT_TRUE(validated(QStringLiteral("embedLabelsToFiles:")).enabled);
}

TEST_F(CatalogWindowControllerTest, RemoveIsUndoable)
{
    library().selectedIDs.set({ b.id() });
    router.send(QStringLiteral("removeFromGrid:"));
    EXPECT_EQ(library().assets->size(), 2);
    router.send(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(test::waitUntil([&] { return library().assets->size() == 3; }));
}

TEST_F(CatalogWindowControllerTest, ChooseFolderFillsAnUntouchedCatalog)
{
    Catalog fresh;
    CatalogWindow freshWindow(fresh);
    QDir().mkpath(folder.file(QStringLiteral("Shoot")));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/red.jpg"))));
    const auto saved = CatalogWindow::folderPicker();
    CatalogWindow::folderPicker()
        = [&](QWidget*) { return std::optional<QString>(folder.file(QStringLiteral("Shoot"))); };
    MenuItemState choose { QStringLiteral("chooseFolder:") };
    freshWindow.controller().perform(choose);
    CatalogWindow::folderPicker() = saved;
    EXPECT_TRUE(
        test::waitUntil([&] { return fresh.library().assets->size() == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(fresh.library().assets->first().path().endsWith(QStringLiteral("red.jpg")));
}

TEST_F(CatalogWindowControllerTest, FinishAddingAsksAboutEachMissingSource)
{
    // Nothing unfinished: the menu item is disabled, and the command itself beeps.
    EXPECT_FALSE(validated(QStringLiteral("finishAdding:")).enabled);
    controller().addFlow().finishAdding();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(alerts.isEmpty());

    QDir().mkpath(folder.file(QStringLiteral("there")));
    UnfinishedAdd record;
    record.sources
        << UnfinishedAdd::Source { folder.file(QStringLiteral("gone1")), std::nullopt, true, false }
        << UnfinishedAdd::Source { folder.file(QStringLiteral("gone2.jpg")), std::nullopt, false, false }
        << UnfinishedAdd::Source { folder.file(QStringLiteral("there")), std::nullopt, true, true };
    library().setRecord(record);
    ASSERT_TRUE(validated(QStringLiteral("finishAdding:")).enabled);
    // Finish Adding, then Skip for the first source; Cancel for the second.
    answers = { 0, 1, 2 };
    router.send(QStringLiteral("finishAdding:"));
    ASSERT_TRUE(test::waitUntil([&] { return alerts.size() == 3; }));
    EXPECT_TRUE(alerts[0].message.contains(QStringLiteral("stopped before it finished")));
    EXPECT_EQ(alerts[1].message, QString::fromUtf8("The folder \u201Cgone1\u201D cannot be found."));
    EXPECT_EQ(alerts[2].message, QString::fromUtf8("The file \u201Cgone2.jpg\u201D cannot be found."));
    ASSERT_TRUE(library().unfinishedAdd.get());
    EXPECT_EQ(library().unfinishedAdd.get()->sources.size(), 2);

    // "Don't Add the Rest" forgets the add.
    answers = { 2 };
    router.send(QStringLiteral("finishAdding:"));
    EXPECT_FALSE(library().unfinishedAdd.get().has_value());
}

TEST_F(CatalogWindowControllerTest, FilesNotYetAddedListsTheFilesOfTheUnfinishedAdd)
{
    QDir().mkpath(folder.file(QStringLiteral("Shoot")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/one.jpg"))));
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/two.jpg"))));
    UnfinishedAdd record;
    record.sources << UnfinishedAdd::Source { folder.file(QStringLiteral("Shoot")), std::nullopt, true,
        false };
    library().setRecord(record);
    router.send(QStringLiteral("showFilesNotYetAdded:"));
    ASSERT_TRUE(test::waitUntil([&] { return !FileListWindow::open().isEmpty(); }));
    FileListWindow* list = FileListWindow::open().first();
    EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("2 Files Not Yet Added to ")));
    ASSERT_EQ(list->tables().size(), 1);
    EXPECT_EQ(list->tables().first()->topLevelItemCount(), 2);
}

TEST_F(CatalogWindowControllerTest, TheKeyWindowDriveAndWakeChecksShareOneTimer)
{
    const ImageAsset onCard = test::readItem(QStringLiteral("/media/me/Card/DCIM/1.jpg"), MediaKind::image);
    const ImageAsset onOther = test::readItem(QStringLiteral("/media/me/Cardboard/2.jpg"), MediaKind::image);
    library().assets.set({ a, onCard, onOther });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles
        = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only) { checks << only; };
    controller().rechecks().delays = { 30, 50, 200 };

    controller().rechecks().machineWoke();
    controller().rechecks().volumeChanged(QStringLiteral("/media/me/Card"), QStringLiteral("Card"), true);
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    QTest::qWait(300);
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first(), QSet<QUuid> { onCard.id() });

    // Events within the delay make one check of the union of their items.
    checks.clear();
    controller().rechecks().driveAnswerChanged(QStringLiteral("/media/me/Card"), false);
    controller().rechecks().volumeChanged(
        QStringLiteral("/media/me/Cardboard"), QStringLiteral("Cardboard"), false);
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    EXPECT_EQ(checks.first(), (QSet<QUuid> { onCard.id(), onOther.id() }));

    // System volumes are left alone.
    checks.clear();
    controller().rechecks().volumeChanged(
        QStringLiteral("/media/me/Card"), QStringLiteral("com.apple.TimeMachine"), true);
    QTest::qWait(120);
    EXPECT_TRUE(checks.isEmpty());
}

TEST_F(CatalogWindowControllerTest, MountingAVolumeRechecksOnlyItsItems)
{
    QDir().mkpath(folder.file(QStringLiteral("Card")));
    const QString point = QFileInfo(folder.file(QStringLiteral("Card"))).canonicalFilePath();
    const ImageAsset onCard = test::readItem(point + QStringLiteral("/1.jpg"), MediaKind::image);
    library().assets.set({ a, onCard });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles
        = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only) { checks << only; };
    VolumeEvents::shared();
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    const bool seen = test::waitUntil([&] { return !checks.isEmpty(); }, std::chrono::seconds(5));
    ::umount(QFile::encodeName(point).constData());
    ASSERT_TRUE(seen);
    EXPECT_EQ(checks.first(), QSet<QUuid> { onCard.id() });
}

TEST_F(CatalogWindowControllerTest, OutsideChangesMakeOneAlertThatCanSelectTheChangedFiles)
{
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    answers = { 1 };
    NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
        { { QStringLiteral("changedByApp"), 1 }, { QStringLiteral("putBack"), 2 } }, &library());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(
        alerts.first().buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Select These Files") }));
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { c.id() });

    // Files only put back raise nothing; another library's batch is not ours.
    NotificationCenter::shared().post(
        QStringLiteral("VT.outsideChanges"), { { QStringLiteral("putBack"), 2 } }, &library());
    ImageLibrary other;
    NotificationCenter::shared().post(
        QStringLiteral("VT.outsideChanges"), { { QStringLiteral("renamed"), 2 } }, &other);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(controller().notices().pendingOutside().putBack, 2);
}

TEST_F(CatalogWindowControllerTest, RebuildAsksOnceAfterDoNotShowAgain)
{
    std::mutex lock;
    QList<QUuid> read;
    library().reread.read
        = [&](const ImageLibrary::RebuildTarget& target, const std::optional<AssetMetadata>& previous, bool) {
              std::lock_guard guard(lock);
              read << target.id;
              return ImageLibrary::Reread { target.id, target.url, previous, std::nullopt, std::nullopt };
          };
    library().reread.batchMilliseconds = 10;
    library().selectedIDs.set({ a.id() });
    answers = { 1 };
    suppressions = { true };
    router.send(QStringLiteral("rebuildItem:"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Rebuild 1 item?"));
    QTest::qWait(50);
    EXPECT_TRUE(read.isEmpty());
    router.send(QStringLiteral("rebuildItem:"));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard guard(lock);
        return read == QList<QUuid> { a.id() };
    }));
    UserDefaults::shared().remove(QStringLiteral("VT.rebuild.suppressCaseAConfirm"));
}

TEST_F(CatalogWindowControllerTest, EmbedThenRebuildRebuildsTheSelectionTheUserConfirmed)
{
    std::mutex lock;
    QList<QUuid> read;
    library().reread.read
        = [&](const ImageLibrary::RebuildTarget& target, const std::optional<AssetMetadata>& previous, bool) {
              std::lock_guard guard(lock);
              read << target.id;
              return ImageLibrary::Reread { target.id, target.url, previous, std::nullopt, std::nullopt };
          };
    library().reread.batchMilliseconds = 10;
    library().selectedIDs.set({ a.id(), b.id() });
    library().setRating(4, { a.id() });
    ASSERT_TRUE(library().pendingEmbedFields->contains(a.id()));
    QSet<QUuid> embedAsked;
    CatalogWindowController::hooks().embedPendingLabels
        = [&](ImageLibrary& lib, const QSet<QUuid>& ids,
              std::function<void(CatalogWindowController::EmbedResult)> done) {
              embedAsked = ids;
              auto pending = lib.pendingEmbedFields.get();
              for (const QUuid& id : ids)
                  pending.remove(id);
              lib.pendingEmbedFields.set(pending);
              // The user chose other items while the files were written.
              lib.selectedIDs.set({ c.id() });
              done({ int(ids.size()), {}, 0 });
          };
    answers = { 1, 0 };
    router.send(QStringLiteral("rebuildItem:"));
    ASSERT_GE(alerts.size(), 1);
    EXPECT_EQ(alerts.first().buttons.value(1), QStringLiteral("Embed Then Rebuild"));
    EXPECT_EQ(embedAsked, QSet<QUuid> { a.id() });
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard guard(lock);
        return read.size() == 2;
    }));
    EXPECT_EQ(QSet<QUuid>(read.cbegin(), read.cend()), (QSet<QUuid> { a.id(), b.id() }));
}

TEST_F(CatalogWindowControllerTest, RotatingFilesThatCannotHoldItTellsOncePerRun)
{
    library().selectedIDs.set({ b.id(), c.id() });
    router.send(QStringLiteral("rotateClockwise:"));
    ASSERT_EQ(alerts.size(), 1);
    // The PNG can hold its rotation; the RAW file cannot.
    EXPECT_EQ(alerts.first().message, QStringLiteral("This rotation is stored only in the catalog."));
    EXPECT_EQ(library().editedOrientations->size(), 2);
    router.send(QStringLiteral("rotateCounterClockwise:"));
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(CatalogWindowControllerTest, ShowInFileManagerRevealsWhatIsThereAndReportsTheRest)
{
    ASSERT_TRUE(folder.write(QStringLiteral("here.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("also.jpg"), "x"));
    const ImageAsset here = test::readItem(folder.file(QStringLiteral("here.jpg")), MediaKind::image);
    const ImageAsset also = test::readItem(folder.file(QStringLiteral("also.jpg")), MediaKind::image);
    const ImageAsset gone = test::readItem(folder.file(QStringLiteral("gone.jpg")), MediaKind::image);
    library().assets.set({ here, also, gone });
    library().selectedIDs.set({ here.id(), also.id(), gone.id() });
    QList<QStringList> revealed;
    const auto saved = FileManagerReveal::revealer();
    FileManagerReveal::revealer() = [&](const QStringList& paths) {
        revealed << paths;
        return false;
    };
    answers = { 1 };
    router.send(QStringLiteral("revealSelectedInFileManager:"));
    const bool done = test::waitUntil([&] { return !alerts.isEmpty(); });
    FileManagerReveal::revealer() = saved;
    ASSERT_TRUE(done);
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed.first(), (QStringList { here.path(), also.path() }));
    EXPECT_EQ(alerts.first().message, QStringLiteral("1 of 3 files could not be located."));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { gone.id() });
    // Neither the file manager nor the folder opened: the status line says so.
    EXPECT_TRUE(test::waitUntil(
        [&] { return window->statusText() == QStringLiteral("Could not open the file manager."); }));
}

TEST_F(CatalogWindowControllerTest, ReadChangesWithNoChangedSelectionReadsEveryChangedItem)
{
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    library().selectedIDs.set({ a.id() });
    ASSERT_TRUE(validated(QStringLiteral("readChangesFromFiles:")).enabled);
    router.send(QStringLiteral("readChangesFromFiles:"));
    EXPECT_TRUE(library().writingIDs.contains(c.id()));
    EXPECT_TRUE(test::waitUntil([&] { return library().writingIDs.isEmpty(); }));
}

TEST_F(CatalogWindowControllerTest, TheContentViewTakesTheCentralArea)
{
    auto* content = new QWidget;
    window->setContentView(content);
    EXPECT_EQ(window->centralWidget(), content);
    EXPECT_EQ(window->contentView(), content);
    // The commands still act on the library, whichever view shows it.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(library().selectedIDs->size(), 3);
}

TEST_F(CatalogWindowControllerTest, TypedNamesPassTheFileNameRulesBeforeAnyRename)
{
    UserDefaults::shared().set(QStringLiteral("RenameFileWarningSuppressed"), PlistValue(true));
    QStringList renamedTo;
    CatalogWindowController::hooks().renameFile
        = [&](ImageLibrary&, const QUuid&, const QString& name,
              std::function<void(CatalogWindowController::RenameOutcome)> done) {
              renamedTo << name;
              done({ name == QStringLiteral("taken.jpg") ? CatalogWindowController::RenameResult::collision
                                                         : CatalogWindowController::RenameResult::renamed,
                  name });
          };
    struct Typed {
        const char* typed;
        QList<int> answers; // to the extension question
        bool result;
        QString renamed; // empty: no rename
        int alerts;
    };
    const QList<Typed> cases {
        { "  a.jpg \n", {}, false, {}, 0 },
        { "", {}, false, {}, 0 },
        { "x/y.jpg", {}, false, {}, 1 },
        { "..", {}, false, {}, 1 },
        { "new.JPG", {}, true, QStringLiteral("new.JPG"), 0 },
        { "new", { 0 }, true, QStringLiteral("new.jpg"), 1 },
        { "new", { 1 }, true, QStringLiteral("new"), 1 },
        { "a", { 0 }, false, {}, 1 },
        { "a.png", { 1 }, true, QStringLiteral("a.png"), 1 },
        { "taken.jpg", {}, false, QStringLiteral("taken.jpg"), 1 },
    };
    for (const Typed& c : cases) {
        renamedTo.clear();
        alerts.clear();
        answers = c.answers;
        EXPECT_EQ(
            controller().renameFlow().confirmAndPerformRename(a.id(), QString::fromUtf8(c.typed)), c.result)
            << c.typed;
        EXPECT_EQ(renamedTo, c.renamed.isEmpty() ? QStringList() : QStringList { c.renamed }) << c.typed;
        EXPECT_EQ(alerts.size(), c.alerts) << c.typed;
    }
    UserDefaults::shared().remove(QStringLiteral("RenameFileWarningSuppressed"));
}

TEST_F(CatalogWindowControllerTest, OneRelocationPromptAtATime)
{
    QList<WindowAlerts::Answered> waiting;
    WindowAlerts::asker() = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        waiting << answered;
    };
    QHash<QUuid, QString> applied;
    CatalogWindowController::hooks().applyRelocations
        = [&](ImageLibrary&, const QHash<QUuid, QString>& moved) { applied = moved; };
    QHash<QUuid, QString> moved;
    for (int i = 0; i < 1500; ++i)
        moved.insert(QUuid::createUuid(), QStringLiteral("/new/%1.jpg").arg(i));
    controller().notices().presentRelocationPrompt(moved);
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Found 1500 moved files."));
    EXPECT_TRUE(alerts.first().informative.startsWith(QStringLiteral("1500 files in this catalog")));
    EXPECT_TRUE(alerts.first().modalOnly);
    WindowAlerts::Answer update;
    update.index = 0;
    waiting.first()(update);
    EXPECT_EQ(applied.size(), 1500);
    // A turn later the next prompt may come.
    QCoreApplication::processEvents();
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Found 1 moved file."));
}

TEST_F(CatalogWindowControllerTest, AMovedToDriveNoticeSilencedForTheRunStaysAway)
{
    RefusalNotice::thisSession().clear();
    WindowAlerts::asker() = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        WindowAlerts::Answer answer;
        answer.index = 0;
        answer.choice = { true, false };
        answered(answer);
    };
    controller().notices().presentMovedToDriveNotice(QStringLiteral("3 files were copied to another drive."));
    controller().notices().presentMovedToDriveNotice(QStringLiteral("2 files were copied to another drive."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_TRUE(RefusalNotice::isSuppressed(RefusalNotice::Kind::movedToDrive));
    RefusalNotice::thisSession().clear();
}

TEST_F(CatalogWindowControllerTest, ASecondWindowNeverStandsExactlyOnTheFirst)
{
    const QRect area = window->screen()->availableGeometry();
    window->placeAt(area);
    ASSERT_TRUE(test::waitUntil([&] { return window->frameGeometry().topLeft() == area.topLeft(); }));
    Catalog second;
    CatalogWindow other(second);
    other.placeAt(area);
    other.show();
    ASSERT_TRUE(test::waitUntil([&] { return other.isVisible(); }));
    EXPECT_NE(other.frameGeometry().topLeft(), window->frameGeometry().topLeft());
    // Once framed, the frame is made to fit inside the area.
    EXPECT_TRUE(test::waitUntil([&] { return area.contains(other.frameGeometry()); }));
}

TEST_F(CatalogWindowControllerTest, TheWindowWidensWhenItsContentNeedsMore)
{
    controller().delays.fitCheck = 10;
    window->resize(1000, 600);
    ASSERT_TRUE(test::waitUntil([&] { return window->width() == 1000; }));
    // Another catalog's change is not this window's.
    WindowFit::noteRowNeeds(QUuid::createUuid(), 1500);
    WindowFit::noteRowNeeds(library().documentID, 1213.2);
    WindowFit::noteRoot(library().documentID, 900);
    EXPECT_TRUE(test::waitUntil([&] { return window->width() == 1214; }));
    EXPECT_EQ(window->minimumWidth(), 1214);
}

} // namespace
} // namespace vt
