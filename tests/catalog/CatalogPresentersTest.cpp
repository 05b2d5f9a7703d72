/*
 * Checks what a catalog shows its user around saving and opening: the save panel, error alerts
 * with their recovery, the newer-version note, the unfinished-add question and the alert box
 * itself. Most tests build a package on disk, open it through the fixture with scripted hooks, run
 * one command and compare the recorded alerts and panels with the expected ones. The recordings
 * and the scripts are shared fixture state that is used up in order, so the answers have to be
 * queued before the command runs. Two tests drive the real file dialog through a timer, because
 * the call that shows it does not return until the dialog ends.
 */
#include "FakeCatalogWindow.h"

#include "CatalogTestFiles.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogError.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWriter.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "catalog/ui/CatalogAlerts.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogOpeningQuestions.h"
#include "catalog/ui/CatalogPresenters.h"
#include "catalog/ui/CatalogSavePanel.h"
#include "catalog/ui/WhenSheetEnds.h"
#include "library/ImageLibrary.h"
#include "platform/BinaryPlist.h"
#include "platform/ui/PackageSaveDialog.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <utility>

#include <cerrno>
#include <deque>

using namespace vt;
using test::FakeCatalogWindow;
using test::idText;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

namespace {

// Catalog packages under a private data home; every alert is answered from a
// script (Escape when the script is empty) and every save panel from a list
// of chosen paths (Cancel when it is empty).
class CatalogPresentersTest : public ::testing::Test {
public:
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    // The id of the only item in sample(), which the tests rate to make a catalog edited.
    QUuid first = QUuid::createUuid();
    // Packages made from sample() in one test share this id, and the backup of a saved one is
    // looked up by it.
    QString catalogID = idText(QUuid::createUuid());

    // Alerts in the order they were asked. The list grows over a whole test unless the test clears
    // it, so later checks count from the start.
    QList<CatalogAlerts::Alert> asked;
    // Button indexes, used from the front, one for each alert.
    std::deque<int> answers;
    QList<CatalogSavePanel::Request> panels;
    // Has one entry for each entry of `panels`, telling whether a sheet was on the window at the
    // moment the panel was asked for.
    QList<bool> panelOverSheet;
    std::deque<std::optional<QString>> choices;

    // Answers before it returns, so whatever follows an alert has already run when the call that
    // asked it comes back. That lets the tests check results without waiting.
    CatalogAlerts::Asker asker = [this](const CatalogAlerts::Alert& alert, CatalogAlerts::Answered answered) {
        asked.append(alert);
        int answer = alert.escapeIndex;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The callback may be empty, as for an alert whose answer nobody needs.
        if (answered)
            answered(answer);
    };
    CatalogSavePanel::Chooser chooser = [this](const CatalogSavePanel::Request& request) {
        panels.append(request);
        panelOverSheet.append(WhenSheetEnds::hasSheet(request.window));
        std::optional<QString> choice;
        if (!choices.empty()) {
            choice = choices.front();
            choices.pop_front();
        }
        return choice;
    };

    // Runs while the fixture's members still exist, so outstanding package writes end before the
    // temporary folder and the data home are taken away.
    void TearDown() override { EXPECT_TRUE(PackageWrites::waitBeforeQuitting()); }

    // The catalog's user interface answered by the fixture.
    CatalogPresenters::Hooks hooks() const
    {
        CatalogPresenters::Hooks hooks;
        hooks.asker = asker;
        hooks.chooser = chooser;
        return hooks;
    }

    // The save panel as a catalog runs it, `withChooser` false showing the real file dialog.
    std::optional<QString> runPanel(Catalog& catalog, bool withChooser = true) const
    {
        // Only the chooser is left out for the real dialog. The asker stays scripted, so a
        // question about replacing an item is still answered by the fixture and cannot block the
        // test.
        return CatalogSavePanel::run(catalog, Document::SaveOperation::saveAs,
            withChooser ? chooser : CatalogSavePanel::Chooser {}, asker);
    }

    CatalogData sample() const
    {
        CatalogData data;
        data.catalogID = catalogID;
        CatalogTile a;
        a.id = idText(first);
        // Only the path counts here; no test in these sources puts a picture there. Its folder
        // `photos` is the one that the unfinished-add tests name as the source of an add.
        a.path = home.file(QStringLiteral("photos/a.jpg"));
        data.tiles = QList<CatalogTile> { a };
        return data;
    }

    QString makePackage(
        const QString& name, const CatalogData& data, std::optional<qint64> formatVersion = {}) const
    {
        const QString package = home.file(name + QStringLiteral(".vantorelle"));
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        QByteArray bytes = CatalogFormat::encode(data);
        // The version is changed in the encoded plist and not in the data, so the rest of the
        // catalog stays as the encoder wrote it. Passing 2, for instance, gives a package that
        // opens as saved by a newer version.
        if (formatVersion) {
            PlistValue::Dictionary root = BinaryPlist::read(bytes).toDictionary();
            root.insert(QStringLiteral("formatVersion"), PlistValue(*formatVersion));
            bytes = BinaryPlist::write(PlistValue(root));
        }
        writeBytes(package + QStringLiteral("/catalog.plist"), bytes);
        return package;
    }

    // Opens the package; with `window` the catalog shows in a window made
    // before opening finishes.
    std::unique_ptr<Catalog> open(
        const QString& package, std::unique_ptr<FakeCatalogWindow>* window = nullptr)
    {
        return open(package, window, hooks());
    }

    // The same, with the user interface handed `handed`.
    std::unique_ptr<Catalog> open(const QString& package, std::unique_ptr<FakeCatalogWindow>* window,
        const CatalogPresenters::Hooks& handed)
    {
        // The order matters: the hooks go in before the package is read, and the window is up
        // before makeWindowControllers, so whatever the end of the opening wants to show finds
        // both. The wait then covers the part of the opening that finishes later.
        auto catalog = std::make_unique<Catalog>();
        CatalogPresenters::install(*catalog, handed);
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        if (window)
            showWindow(*catalog, *window);
        catalog->makeWindowControllers();
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }

    static void showWindow(Catalog& catalog, std::unique_ptr<FakeCatalogWindow>& window)
    {
        window = std::make_unique<FakeCatalogWindow>(&catalog.library());
        window->show();
    }

    // A window-modal alert left up on the window: another sheet.
    static QMessageBox* openSheet(QWidget* window)
    {
        // The window owns the sheet, and the sheet also deletes itself once closed, so the
        // returned pointer must not be used after the sheet was accepted. open() returns at once
        // and leaves the sheet up.
        auto* sheet = new QMessageBox(window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        return sheet;
    }

    static void rate(Catalog& catalog, const QUuid& id, int rating)
    {
        // Works on a copy of the ratings and sets the whole map back, so the library sees one
        // change. The catalog may count as edited only a little later, which is why callers wait
        // for isDocumentEdited.
        auto ratings = catalog.library().editedRatings.get();
        ratings.insert(id, rating);
        catalog.library().editedRatings.set(ratings);
    }

    // Saves through the Save command, as the menu does.
    static std::optional<bool> saveCommand(Catalog& catalog)
    {
        // Stays empty when the command does not report back within the wait. Comparing the result
        // with true or false therefore also checks that the callback came at all.
        std::optional<bool> result;
        catalog.saveDocument([&result](bool saved) { result = saved; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result;
    }

    static UnfinishedAdd pendingAdd(const QString& folder, std::optional<qint64> total)
    {
        // A record of an add that stopped halfway, with one folder as its source. `total` is how
        // many items the add was to bring: against the one sample item in `photos`, 10 leaves
        // something to finish and 1 leaves nothing.
        UnfinishedAdd add;
        UnfinishedAdd::Source source;
        source.path = folder;
        source.isFolder = true;
        add.sources = { source };
        add.total = total;
        return add;
    }
};

} // namespace

// --- The save panel

TEST_F(CatalogPresentersTest, SavingANewCatalogAsksForAPlaceAndAddsTheExtension)
{
    Catalog catalog;
    CatalogPresenters::install(catalog, hooks());
    // No package is opened here that could give the catalog its type, so it is set by hand before
    // the first save.
    catalog.setFileType(QString::fromLatin1(Catalog::typeName));
    std::unique_ptr<FakeCatalogWindow> window;
    showWindow(catalog, window);
    catalog.makeWindowControllers();
    ASSERT_TRUE(test::waitUntil([&] { return catalog.isReadyForEdits(); }));

    // Chosen without an extension: `Trips` has to become `Trips.vantorelle`.
    choices.push_back(home.file(QStringLiteral("Trips")));
    EXPECT_EQ(saveCommand(catalog), true);

    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].window, window.get());
    EXPECT_EQ(panels[0].title, QStringLiteral("Save As"));
    EXPECT_EQ(panels[0].name, QStringLiteral("Untitled.vantorelle"));
    EXPECT_EQ(panels[0].folder, QDir::homePath());
    const QString package = home.file(QStringLiteral("Trips.vantorelle"));
    EXPECT_EQ(catalog.fileURL(), package);
    EXPECT_TRUE(QFile::exists(package + QStringLiteral("/catalog.plist")));
    // The name as it was typed must not be left on disk beside the package.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Trips"))));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CatalogPresentersTest, APlaceInsideAnotherCatalogIsRefusedAndThePanelShownAgain)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);

    // The first place lies within the open package and is refused with one alert. The panel then
    // comes again and takes the second place, which makes two panels and one question.
    choices.push_back(package + QStringLiteral("/Inside"));
    choices.push_back(home.file(QStringLiteral("Elsewhere.vantorelle")));
    EXPECT_EQ(runPanel(*catalog), home.file(QStringLiteral("Elsewhere.vantorelle")));

    ASSERT_EQ(panels.size(), 2);
    // The panel starts at the catalog's own place: the folder that holds the package, with the
    // package's name filled in.
    EXPECT_EQ(panels[0].folder, home.path());
    EXPECT_EQ(panels[0].name, QStringLiteral("Trips.vantorelle"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].window, window.get());
    EXPECT_EQ(asked[0].message, QStringLiteral("A catalog can’t be saved inside the catalog “Trips”."));
    EXPECT_EQ(asked[0].buttons, QStringList { QStringLiteral("OK") });

    // Cancelling the panel saves nothing.
    EXPECT_EQ(runPanel(*catalog), std::nullopt);
}

TEST_F(CatalogPresentersTest, ReplacingAnExistingItemIsConfirmedAndCancelShowsThePanelAgain)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString old = makePackage(QStringLiteral("Old"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);

    // Both choices lack the extension, and nothing named plain `Old` exists. The question can only
    // come up if the look for an existing item is made after the extension was added.
    choices.push_back(home.file(QStringLiteral("Old")));
    choices.push_back(home.file(QStringLiteral("Old")));
    answers = { 0, 1 }; // Cancel, then Replace
    EXPECT_EQ(runPanel(*catalog), old);

    // Cancel at the first question leads back to a second panel, and Replace at the second
    // question ends the run.
    EXPECT_EQ(panels.size(), 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(
        asked[0].message, QStringLiteral("“Old.vantorelle” already exists. Do you want to replace it?"));
    EXPECT_EQ(asked[0].buttons, (QStringList { QStringLiteral("Cancel"), QStringLiteral("Replace") }));
    // Escape must mean Cancel, so that dismissing the question never replaces anything.
    EXPECT_EQ(asked[0].escapeIndex, 0);
}

// How the user picks an item in the real save panel's file list.
enum class Pick { selectAndSave, doubleClick, selectAndReturn };

// Drives the save panel that the window shows once it is up and lists
// `target`: picks it, noting the Save button's text while it is selected and
// the folder the panel shows afterwards; a panel still open is cancelled.
struct PanelDriver {
    PanelDriver(QWidget* window, QString target, Pick pick)
        : window(window)
        , target(std::move(target))
        , pick(pick)
    {
    }

    QWidget* window = nullptr;
    QString target;
    Pick pick = Pick::selectAndSave;
    QString buttonText;
    // Filled only when the panel is still visible on a tick after the pick or once time is up. An
    // empty text therefore means that the pick itself closed the panel.
    QString folderAfter;
    bool picked = false;
    QTimer timer;
    // Counts from the construction of the driver, not from start().
    QDeadlineTimer deadline { 30000 };

    void start()
    {
        // A zero interval fires on each pass of the event loop, including the loop that the dialog
        // runs inside runPanel. The timer has to be started before runPanel, which does not return
        // while the panel is up.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
    }

    void tick()
    {
        // Early ticks come before the dialog is made or shown, and ticks may also come after it
        // closed; both do nothing.
        auto* dialog = window->findChild<PackageSaveDialog*>();
        if (!dialog || !dialog->isVisible())
            return;
        // A panel that never lists the target is given up, failing the test.
        if (picked || deadline.hasExpired()) {
            timer.stop();
            folderAfter = dialog->directory().absolutePath();
            // Rejecting the dialog ends its event loop, so runPanel returns without a path instead
            // of blocking the test.
            dialog->reject();
            return;
        }
        // The model lists folders in the background, so the target may be unknown for several
        // ticks. Each step below simply returns and leaves the next try to the next tick.
        auto* model = dialog->findChild<QFileSystemModel*>();
        QAbstractItemView* list = nullptr;
        // The dialog holds several item views, such as its side bar and its list and detail views.
        // The one wanted is visible and shows the file model; a header is an item view on the same
        // model, so it has to be left out.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (model && view->model() == model && view->isVisible() && !qobject_cast<QHeaderView*>(view))
                list = view;
        if (!list)
            return;
        const QModelIndex index = model->index(target);
        // The rectangle stays empty until the view has laid the item out, and a click at its
        // centre would then miss.
        const QRect place = list->visualRect(index);
        if (!index.isValid() || place.isEmpty())
            return;
        // Found by its role, since its text changes with the selection: it reads Open for a plain
        // folder.
        QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        // Set before the clicks, because they can close the dialog or let further ticks run, and
        // those must not pick a second time.
        picked = true;
        if (pick == Pick::doubleClick) {
            // The single click selects the item first, so the button's text can be read before the
            // double click acts on it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            buttonText = save->text();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        // Read before the panel is told to go on, since saving closes it and its button may then
        // be gone.
        buttonText = save->text();
        if (pick == Pick::selectAndSave)
            save->click();
        else
            QTest::keyClick(list, Qt::Key_Return);
    }
};

TEST_F(CatalogPresentersTest, AnExistingCatalogInThePanelIsChosenAsOneFileAndReplacedAfterTheQuestion)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString old = makePackage(QStringLiteral("Old"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);

    // The panel only gives back a path and writes nothing, so `Old` is still there to be asked
    // about in each of the three rounds.
    for (const Pick pick : { Pick::selectAndSave, Pick::doubleClick, Pick::selectAndReturn }) {
        SCOPED_TRACE(static_cast<int>(pick));
        // Cleared in each round so that the count of one question below belongs to this pick
        // alone.
        asked.clear();
        answers = { 1 }; // Replace
        PanelDriver driver { window.get(), old, pick };
        driver.start();
        EXPECT_EQ(runPanel(*catalog, false), old);
        EXPECT_TRUE(driver.picked);
        EXPECT_EQ(driver.buttonText, QStringLiteral("&Save"));
        EXPECT_TRUE(driver.folderAfter.isEmpty()) << "the panel stayed open";
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(
            asked[0].message, QStringLiteral("“Old.vantorelle” already exists. Do you want to replace it?"));
    }
}

TEST_F(CatalogPresentersTest, APlainFolderInThePanelStillOpens)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString plain = home.file(QStringLiteral("Plain"));
    ASSERT_TRUE(QDir().mkpath(plain));
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);

    // A double click on a folder without the package extension goes into it and leaves the panel
    // open. The driver notes the folder now shown and cancels, hence the empty result.
    PanelDriver driver { window.get(), plain, Pick::doubleClick };
    driver.start();
    EXPECT_EQ(runPanel(*catalog, false), std::nullopt);
    EXPECT_TRUE(driver.picked);
    // The button's text tells the two cases apart: a package is saved over as if it were a file, a
    // plain folder is opened.
    EXPECT_EQ(driver.buttonText, QStringLiteral("&Open"));
    EXPECT_EQ(driver.folderAfter, plain);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CatalogPresentersTest, NoPanelWithoutAVisibleWindow)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    // Stays unused for the whole test; with no window to show the panel on, the chooser must not
    // even be called.
    choices.push_back(home.file(QStringLiteral("Copy")));
    EXPECT_EQ(runPanel(*catalog), std::nullopt);

    // A window that was made but never shown counts as no window.
    FakeCatalogWindow hidden(&catalog->library());
    EXPECT_EQ(runPanel(*catalog), std::nullopt);
    EXPECT_TRUE(panels.isEmpty());

    // The Save As command tells its caller nothing was saved.
    std::optional<bool> saved;
    catalog->saveDocumentAs([&saved](bool done) { saved = done; });
    // Checked without a wait: the command has to report back before it returns, or a caller that
    // waits for a save would hang.
    EXPECT_EQ(saved, false);
}

TEST_F(CatalogPresentersTest, ThePanelWaitsForTheSheetOnTheWindowToEnd)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);

    auto* sheet = new QMessageBox(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("Busy"),
        QMessageBox::Ok, window.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    ASSERT_TRUE(WhenSheetEnds::hasSheet(window.get()));
    // Scheduled before the panel is run, because runPanel does not return while it waits for the
    // sheet. The timer fires in the event loop that keeps running meanwhile.
    QTimer::singleShot(100, sheet, [sheet] { sheet->accept(); });

    choices.push_back(home.file(QStringLiteral("Copy")));
    EXPECT_EQ(runPanel(*catalog), home.file(QStringLiteral("Copy.vantorelle")));
    // The chooser was called once, and at that moment the sheet was gone.
    EXPECT_EQ(panelOverSheet, QList<bool> { false });
    EXPECT_EQ(WhenSheetEnds::waitingCount(), 0);
}

TEST_F(CatalogPresentersTest, WorkWaitingForASheetRunsOnceAfterItEnds)
{
    QWidget window;
    window.show();
    int runs = 0;
    // Registered once, before either sheet is up.
    WhenSheetEnds::on(&window, [&runs] { ++runs; });
    // Two sheets end one after the other. Work that was not dropped after its run would run again
    // at the second end.
    for (int i = 0; i < 2; ++i) {
        auto* sheet = openSheet(&window);
        QTimer::singleShot(20, sheet, [sheet] { sheet->accept(); });
        ASSERT_TRUE(test::waitUntil([&] { return !WhenSheetEnds::hasSheet(&window); }));
        // Lets calls that were put off to the event loop run before the next sheet opens.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(test::waitUntil([&] { return runs > 0; }));
    // One more pass gives a second run the chance to show up before the runs are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(CatalogPresentersTest, SaveOfAReadOnlyCatalogAsksForANewPlace)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    // Kept to prove at the end that saving elsewhere left the read-only package as it was.
    const QByteArray before = readBytes(package + QStringLiteral("/catalog.plist"));
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);
    // Set after the opening, so the test needs no other computer that holds the catalog.
    catalog->setOpenReadOnly(true, QStringLiteral("another computer"));
    rate(*catalog, first, 3);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));

    choices.push_back(home.file(QStringLiteral("Mine")));
    EXPECT_EQ(saveCommand(*catalog), true);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].title, QStringLiteral("Save As"));
    EXPECT_EQ(catalog->fileURL(), home.file(QStringLiteral("Mine.vantorelle")));
    // The read-only state belonged to the old place, so it ends once the catalog lives in its new
    // package.
    EXPECT_FALSE(catalog->openReadOnly());
    EXPECT_EQ(readBytes(package + QStringLiteral("/catalog.plist")), before);
}

// --- Error alerts and their recovery

TEST_F(CatalogPresentersTest, ADamagedCatalogOffersItsBackupAndOpensIt)
{
    DocumentError damaged(QString::fromLatin1(Catalog::openDomain), Catalog::damagedWithBackup,
        QStringLiteral("This catalog cannot be opened because it is damaged."), QStringLiteral("suggestion"));
    // The options become the buttons in this order, so index 0 opens the backup and index 1
    // cancels. Escape has to give the same index as Cancel.
    damaged.recoveryOptions = { QStringLiteral("Open Backup"), QStringLiteral("Cancel") };
    // For this error the path is that of the backup to open, not of the damaged catalog.
    damaged.filePath = home.file(QStringLiteral("Trips - backup.vantorelle"));
    QStringList opened;
    CatalogErrorAlert::OpenDocument openDocument
        = [&opened](const QString& path, CatalogErrorAlert::OpenFinished finished) {
              opened.append(path);
              // A null exception pointer reports that the document opened, so no further alert
              // follows.
              finished(nullptr);
          };

    answers = { 1 }; // Cancel
    CatalogErrorAlert::presentOpenError(std::make_exception_ptr(damaged), openDocument, asker);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].window, nullptr);
    EXPECT_EQ(asked[0].message, damaged.description);
    EXPECT_EQ(asked[0].informative, QStringLiteral("suggestion"));
    EXPECT_EQ(asked[0].buttons, damaged.recoveryOptions);
    EXPECT_EQ(asked[0].escapeIndex, 1);

    answers = { 0 }; // Open Backup
    CatalogErrorAlert::presentOpenError(std::make_exception_ptr(damaged), openDocument, asker);
    EXPECT_EQ(opened, QStringList { damaged.filePath });

    // The backup fails to open too: that failure is shown, with nothing to offer.
    openDocument = [](const QString&, CatalogErrorAlert::OpenFinished finished) {
        finished(std::make_exception_ptr(CatalogError(CatalogError::damaged)));
    };
    // One answer for two alerts: the offer takes it, and the alert about the failed backup falls
    // back to Escape.
    answers = { 0 };
    CatalogErrorAlert::presentOpenError(std::make_exception_ptr(damaged), openDocument, asker);
    // The alerts add up over the test: one for the cancelled offer, one for the accepted one, one
    // for this offer and one for the backup's own failure, which is therefore at index 3.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[3].message, CatalogError(CatalogError::damaged).description());
    EXPECT_EQ(asked[3].buttons, QStringList { QStringLiteral("OK") });
}

TEST_F(CatalogPresentersTest, OpeningADamagedCatalogWithABackupReachesTheOffer)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    {
        auto catalog = open(package);
        // Saving an edit over the first version is what leaves a backup behind. The catalog is
        // closed at the end of this block, before its package is damaged.
        rate(*catalog, first, 4);
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
        std::optional<bool> saved;
        catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
            [&saved](std::exception_ptr error) { saved = !error; });
        ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
        ASSERT_TRUE(*saved);
    }
    // The backup may still be in the making after the save has reported back, so the look for it
    // has to wait.
    ASSERT_TRUE(PackageWrites::waitBeforeQuitting());
    const std::optional<QString> backup = PreviousCopies::findByCatalogID(catalogID);
    if (!backup)
        GTEST_SKIP() << "this file system keeps no extended attributes";
    // Keeps the signature of a binary plist at the front and spoils what follows, so the file is
    // there and looks right at first but cannot be read.
    writeBytes(package + QStringLiteral("/catalog.plist"), "bplist00 damaged");

    // Holds whatever was thrown with its own type and keeps it alive after the catalog that failed
    // to open is gone.
    std::exception_ptr failure;
    try {
        Catalog damaged;
        CatalogPresenters::install(damaged, hooks());
        damaged.open(package, QString::fromLatin1(Catalog::typeName));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    QStringList opened;
    CatalogErrorAlert::OpenDocument openDocument
        = [&opened](const QString& path, CatalogErrorAlert::OpenFinished finished) {
              opened.append(path);
              finished(nullptr);
          };
    answers = { 0 };
    CatalogErrorAlert::presentOpenError(failure, openDocument, asker);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].buttons, (QStringList { QStringLiteral("Open Backup"), QStringLiteral("Cancel") }));
    EXPECT_EQ(asked[0].informative,
        QStringLiteral(
            "The file has not been changed. Vantorelle kept a backup that you can open instead. All "
            "backups are in File ▸ Show Catalog Backups."));
    EXPECT_EQ(opened, QStringList { *backup });
}

TEST_F(CatalogPresentersTest, ARefusedCatalogNamesItsFolderAndOffersOnlyOK)
{
    // Filling the result in by hand gives a refusal even where the test runs with rights that
    // ignore folder permissions.
    Catalog::Preread preread;
    preread.url = home.path() + QStringLiteral("/Trips.vantorelle");
    preread.refused = true;
    std::exception_ptr refused;
    try {
        // For a refused package this throws instead of giving a catalog back.
        Catalog::openPreread(preread, std::nullopt);
    } catch (...) {
        refused = std::current_exception();
    }
    ASSERT_TRUE(refused);
    QStringList opened;
    CatalogErrorAlert::OpenDocument openDocument
        = [&opened](const QString& path, CatalogErrorAlert::OpenFinished finished) {
              opened.append(path);
              finished(nullptr);
          };

    CatalogErrorAlert::presentOpenError(refused, openDocument, asker);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("Vantorelle is not allowed to open the catalog “Trips”."));
    EXPECT_EQ(asked[0].informative,
        QStringLiteral("You need permission to read the folder “") + preread.url
            + QStringLiteral("” and its contents. Change its permissions or ask its owner, then open the "
                             "catalog again. On a network drive, you may also need permission from its "
                             "administrator. The catalog has not been changed."));
    EXPECT_EQ(asked[0].buttons, QStringList { QStringLiteral("OK") });
    // With a single button, Escape and OK are the same answer.
    EXPECT_EQ(asked[0].escapeIndex, 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CatalogPresentersTest, OpenFailuresShowTheirOwnTexts)
{
    // Each case pairs a failure with its expected texts. The last one is an error that brings no
    // text of its own, so it gets the general message and nothing below it.
    const struct {
        std::exception_ptr failure;
        QString message;
        QString informative;
    } cases[] = {
        { std::make_exception_ptr(CatalogError(CatalogError::olderVersion)),
            CatalogError(CatalogError::olderVersion).description(),
            CatalogError(CatalogError::olderVersion).recoverySuggestion() },
        { std::make_exception_ptr(CatalogError(CatalogError::damaged)),
            QStringLiteral("This catalog cannot be opened because it is damaged."),
            CatalogError(CatalogError::damaged).recoverySuggestion() },
        { std::make_exception_ptr(DocumentError(QStringLiteral("x"), 5)),
            QStringLiteral("The operation couldn’t be completed."), QString() },
    };
    for (const auto& c : cases) {
        asked.clear();
        // No opener is passed, since none of these failures offers a document to open.
        CatalogErrorAlert::presentOpenError(c.failure, {}, asker);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].message, c.message);
        EXPECT_EQ(asked[0].informative, c.informative);
        EXPECT_EQ(asked[0].buttons, QStringList { QStringLiteral("OK") });
        EXPECT_EQ(asked[0].escapeIndex, 0);
    }
    asked.clear();
    // Cancelling was the user's own choice and is not shown as a failure.
    CatalogErrorAlert::presentOpenError(std::make_exception_ptr(DocumentError::cancelled()), {}, asker);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CatalogPresentersTest, AFailedSaveShowsItsAlertAsASheetOnTheCatalogsWindow)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);
    rate(*catalog, first, 4);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));

    std::optional<bool> saved;
    {
        CatalogWriter::Calls calls;
        // Stands in for the positioned write of the system: it returns -1 and sets errno, so the
        // save fails as on a full disk without one being needed.
        calls.write = [](int, const void*, size_t, off_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        catalog->setWriterCalls(calls);
        saved = saveCommand(*catalog);
        // Puts the normal calls back so that the failure is limited to this one save.
        catalog->setWriterCalls({});
    }
    EXPECT_EQ(saved, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].window, window.get());
    EXPECT_EQ(
        asked[0].message, QStringLiteral("The catalog “Trips” could not be saved because the disk is full."));
    EXPECT_EQ(asked[0].informative,
        QStringLiteral(
            "Your last saved version is unchanged. Free up some space on that disk and choose File ▸ "
            "Save again, or choose File ▸ Save As to save it somewhere else."));
    EXPECT_EQ(asked[0].buttons, QStringList { QStringLiteral("OK") });
    // A failed save must leave the catalog edited, or closing it would lose the change without a
    // question.
    EXPECT_TRUE(catalog->isDocumentEdited());

    // Without a window the same alert is application-modal.
    window.reset();
    {
        CatalogWriter::Calls calls;
        calls.write = [](int, const void*, size_t, off_t) -> ssize_t {
            // Another error number has to lead to another message, here for a place that cannot be
            // written.
            errno = EROFS;
            return -1;
        };
        catalog->setWriterCalls(calls);
        saved = saveCommand(*catalog);
        catalog->setWriterCalls({});
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].window, nullptr);
    EXPECT_EQ(asked[1].message,
        QStringLiteral(
            "The catalog “Trips” could not be saved because the file or its folder cannot be changed."));
}

// --- What follows opening

TEST_F(CatalogPresentersTest, TheNewerVersionNoteShowsOnceAsASheet)
{
    // Version 2 is above the one this program writes, which is what brings up the note.
    const QString package = makePackage(QStringLiteral("Trips"), sample(), 2);
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].window, window.get());
    EXPECT_EQ(asked[0].style, CatalogAlerts::Style::informational);
    EXPECT_EQ(asked[0].message, QStringLiteral("This catalog was saved by a newer version of Vantorelle."));
    EXPECT_EQ(asked[0].informative,
        QStringLiteral("You can use it normally; anything the newer version added is kept. Update Vantorelle "
                       "to use the newest features."));
    EXPECT_EQ(asked[0].buttons, QStringList { QStringLiteral("OK") });
    // Showing the note clears the stored version. The call that follows then finds nothing to
    // tell, and the count stays at one.
    EXPECT_FALSE(catalog->openedNewerVersion());
    CatalogOpeningQuestions::showNewerVersionNoteIfNeeded(*catalog, asker);
    EXPECT_EQ(asked.size(), 1);

    // Each opening has its note; one without a window keeps it until it has one.
    window.reset();
    auto again = open(package);
    EXPECT_EQ(asked.size(), 1);
    // Without a window the version is kept, so the note is put off and not lost.
    EXPECT_EQ(again->openedNewerVersion(), 2);
    showWindow(*again, window);
    // The window came after the opening had finished, so the note has to be asked for again here.
    CatalogOpeningQuestions::showNewerVersionNoteIfNeeded(*again, asker);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].window, window.get());

    // A current catalog has no note.
    window.reset();
    const QString current = makePackage(QStringLiteral("Current"), sample());
    auto plain = open(current, &window);
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(CatalogPresentersTest, TheUnfinishedAddQuestionWaitsForTheSheetAndAsksOnce)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);
    ImageLibrary& library = catalog->library();
    EXPECT_EQ(window->finishAddingAsked, 0); // nothing to finish

    // The catalog holds one of the ten items expected from this folder, so there is something to
    // finish.
    library.unfinishedAdd.set(pendingAdd(home.file(QStringLiteral("photos")), 10));
    // The total is marked as fully counted, so it can be compared with the items already in.
    library.totalCounted.set(true);
    auto* sheet = openSheet(window.get());
    CatalogOpeningQuestions::askUnfinishedAddWhenFree(*catalog);
    EXPECT_EQ(window->finishAddingAsked, 0);
    // Leaves the sheet up long enough for the question to be tried and put off before the window
    // is free.
    QTimer::singleShot(700, sheet, [sheet] { sheet->accept(); });
    ASSERT_TRUE(test::waitUntil([&] { return window->finishAddingAsked > 0; }));
    // Asked once: no retry is left that could ask again.
    EXPECT_EQ(CatalogOpeningQuestions::retriesWaiting(), 0);
    EXPECT_EQ(window->finishAddingAsked, 1);
    // Asking does not clear the record; it stays until the add is finished or dropped.
    EXPECT_TRUE(library.unfinishedAdd.get());
}

// The add question handed to the catalog's user interface is the one its
// opening finish asks, also when it waited for a sheet to end first.
TEST_F(CatalogPresentersTest, TheAddQuestionHandedInIsAskedOnceTheSheetEnds)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    int questions = 0;
    CatalogPresenters::Hooks handed = hooks();
    // Counts the calls in place of the window's own command, whose counter has to stay at zero.
    handed.finishAdding = [&questions](Catalog&) { ++questions; };
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window, handed);
    ImageLibrary& library = catalog->library();
    EXPECT_EQ(questions, 0); // nothing to finish

    library.unfinishedAdd.set(pendingAdd(home.file(QStringLiteral("photos")), 10));
    library.totalCounted.set(true);
    auto* sheet = openSheet(window.get());
    ASSERT_TRUE(catalog->openingFinished);
    // The opening has already ended with nothing to finish, so its last step is run again by hand
    // now that there is a record.
    catalog->openingFinished(*catalog);
    EXPECT_EQ(questions, 0);
    // With the sheet up, the question is not dropped but waits as exactly one retry.
    EXPECT_EQ(CatalogOpeningQuestions::retriesWaiting(), 1);
    sheet->accept();
    ASSERT_TRUE(test::waitUntil([&] { return questions > 0; }));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(window->finishAddingAsked, 0);
    EXPECT_EQ(CatalogOpeningQuestions::retriesWaiting(), 0);
}

TEST_F(CatalogPresentersTest, AnUnfinishedAddWhoseItemsAreAllInIsClearedWithoutAsking)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    std::unique_ptr<FakeCatalogWindow> window;
    auto catalog = open(package, &window);
    ImageLibrary& library = catalog->library();
    library.totalCounted.set(true);

    // The one item of the catalog lies in the add's folder.
    library.unfinishedAdd.set(pendingAdd(home.file(QStringLiteral("photos")), 1));
    // One item of a total of one is in, so nothing is left to add and the record can go without a
    // question.
    CatalogOpeningQuestions::askUnfinishedAddWhenFree(*catalog);
    EXPECT_FALSE(library.unfinishedAdd.get());
    EXPECT_EQ(window->finishAddingAsked, 0);

    // A running add, or no window, asks nothing and keeps the record.
    library.unfinishedAdd.set(pendingAdd(home.file(QStringLiteral("more")), 5));
    // While an add is running its record is still in use, so it must be neither asked about nor
    // cleared.
    library.isScanning.set(true);
    CatalogOpeningQuestions::askUnfinishedAddWhenFree(*catalog);
    library.isScanning.set(false);
    window.reset();
    CatalogOpeningQuestions::askUnfinishedAddWhenFree(*catalog);
    // Neither case may leave a retry behind, which could ask later without a reason.
    EXPECT_EQ(CatalogOpeningQuestions::retriesWaiting(), 0);
    EXPECT_TRUE(library.unfinishedAdd.get());

    // The question handed in replaces the window's command.
    int asked = 0;
    // The counter hides the fixture's list of alerts of the same name within this test.
    const CatalogOpeningQuestions::FinishAdding finishAdding = [&asked](Catalog&) { ++asked; };
    // A new window starts with its own count at zero, so the last check below sees only this
    // question.
    showWindow(*catalog, window);
    CatalogOpeningQuestions::askUnfinishedAddWhenFree(*catalog, finishAdding);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window->finishAddingAsked, 0);
}

// --- The real alert

TEST_F(CatalogPresentersTest, TheRealAlertIsASheetWithItsButtonsInOrder)
{
    QWidget window;
    window.show();
    CatalogAlerts::Alert alert;
    alert.window = &window;
    alert.message = QStringLiteral("This catalog cannot be opened because it is damaged.");
    alert.informative = QStringLiteral("Try the backup.");
    alert.buttons = { QStringLiteral("Open Backup"), QStringLiteral("Cancel") };
    alert.escapeIndex = 1;

    // The box has both a parent and this owner. It is declared after the window and so deleted
    // first, which takes it off the window's children and avoids a second delete.
    const std::unique_ptr<QMessageBox> made(CatalogAlerts::make(alert));
    EXPECT_EQ(made->windowModality(), Qt::WindowModal);
    EXPECT_EQ(made->parentWidget(), &window);
    EXPECT_EQ(made->text(), alert.message);
    EXPECT_EQ(made->informativeText(), alert.informative);
    // The first button of the list is the default, whatever its text says.
    ASSERT_TRUE(made->defaultButton());
    EXPECT_EQ(made->defaultButton()->text(), QStringLiteral("Open Backup"));
    ASSERT_TRUE(made->escapeButton());
    EXPECT_EQ(made->escapeButton()->text(), QStringLiteral("Cancel"));

    // Answered by the button's place in the list, as a sheet on the window.
    std::optional<int> answer;
    // Returns with the sheet still up, and the answer comes later through the callback. The test
    // therefore waits for the sheet, clicks it and waits again.
    CatalogAlerts::ask(alert, [&answer](int index) { answer = index; });
    ASSERT_TRUE(test::waitUntil([&] { return WhenSheetEnds::hasSheet(&window); }));
    auto* shown = qobject_cast<QMessageBox*>(WhenSheetEnds::sheetOf(&window));
    ASSERT_TRUE(shown);
    shown->escapeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    // The answer is the place in the alert's own list, 1 for Cancel, and not a button code of Qt.
    EXPECT_EQ(answer, 1);

    // Without a window it is application-modal; a single OK by default.
    CatalogAlerts::Alert plain;
    // No buttons are given, so the box has to add the single OK itself; a box without one could
    // not be answered.
    plain.message = QStringLiteral("Note");
    const std::unique_ptr<QMessageBox> box(CatalogAlerts::make(plain));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
}
