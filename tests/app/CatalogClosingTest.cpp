#include "ClosingFixture.h"

#include "catalog/CatalogInUse.h"
#include "catalog/CatalogRecord.h"
#include "catalog/PackageWrites.h"
#include "library/FileWorkRun.h"

#include <QDialog>
#include <QFileInfo>

using namespace vt;
using namespace vt::test;

namespace {

class CatalogClosingTest : public ClosingFixture { };

const QString saveInfo = QStringLiteral("Your changes will be lost if you do not save them.");
const QStringList saveButtons
    = { QStringLiteral("Save"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel") };
const QStringList pendingButtons = { QStringLiteral("Embed and Save"), QStringLiteral("Save"),
    QStringLiteral("Don’t Save"), QStringLiteral("Cancel") };

constexpr int first = ClosePrompts::firstButton;

} // namespace

TEST_F(CatalogClosingTest, NothingToLoseClosesWithoutAnyAlert)
{
    auto catalog = open(QStringLiteral("Trips"));
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, QuitPlan::Approval {});
}

TEST_F(CatalogClosingTest, SaveQuestionSavesThenTheCloseWorkRuns)
{
    auto catalog = open(QStringLiteral("Trips"));
    const QString package = *catalog->fileURL();
    catalog->claimInUse();
    ASSERT_TRUE(waitUntil([&] { return CatalogInUse::read(package).has_value(); }));
    edit(*catalog);

    script = { first }; // Save
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Save changes to “Trips” before closing?"));
    EXPECT_EQ(asked[0].alert.info, saveInfo);
    EXPECT_EQ(asked[0].alert.buttons, saveButtons);
    EXPECT_EQ(asked[0].alert.commandDButton, 1);
    EXPECT_EQ(asked[0].alert.escapeButton, 2);
    EXPECT_FALSE(catalog->isDocumentEdited());
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, QuitPlan::Approval {});

    // The saved catalog holds the rating.
    Catalog reread;
    reread.open(package, QString::fromLatin1(Catalog::typeName));
    reread.makeWindowControllers();
    ASSERT_TRUE(waitUntil([&] { return reread.isReadyForEdits(); }));
    EXPECT_EQ(reread.library().effectiveRating(reread.library().assets.get().first()), 4);

    CatalogClosing& closing = CatalogClosing::of(*catalog);
    closing.close();
    EXPECT_TRUE(closing.didClose());
    EXPECT_TRUE(wasFinalClosed(*catalog));
    EXPECT_TRUE(catalog->library().isClosed);
    EXPECT_FALSE(catalog->isRefreshingInUse());
    PackageWrites::pending().wait();
    EXPECT_FALSE(QFileInfo::exists(CatalogInUse::markerPath(package)));

    // A second close goes straight to the final close.
    closing.close();
    EXPECT_EQ(finalClosed.size(), 2u);
}

TEST_F(CatalogClosingTest, QuitAskerTurnsTheTitleToQuitting)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    script = { first + 2 }; // Cancel
    const auto outcome = ask(*catalog, CatalogClosing::quitTag);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Save changes to “Trips” before quitting?"));
}

TEST_F(CatalogClosingTest, DontSaveApprovesTheDiscardAndLeavesTheChangeUnsaved)
{
    auto catalog = open(QStringLiteral("Trips"));
    const QString package = *catalog->fileURL();
    edit(*catalog);

    script = { first + 1 }; // Don't Save
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(catalog->isDocumentEdited());
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, (QuitPlan::Approval { false, true }));

    CatalogClosing::of(*catalog).close();
    EXPECT_TRUE(wasFinalClosed(*catalog));
    PackageWrites::pending().wait();
    // Only quiet bookkeeping may be written on closing; the rating is not.
    Catalog reread;
    reread.open(package, QString::fromLatin1(Catalog::typeName));
    reread.makeWindowControllers();
    ASSERT_TRUE(waitUntil([&] { return reread.isReadyForEdits(); }));
    EXPECT_EQ(reread.library().effectiveRating(reread.library().assets.get().first()), std::nullopt);
}

// What changed without the user's doing (here the window's place) is kept by
// the close itself: no question, and the package holds it afterwards.
TEST_F(CatalogClosingTest, ClosingWritesTheQuietChanges)
{
    auto catalog = open(QStringLiteral("Trips"));
    const QString package = *catalog->fileURL();
    const CatalogRecord::WindowPlace place { QRectF(300, 120, 1200, 800), std::nullopt };
    catalog->noteWindowPlace(place, true);
    ASSERT_TRUE(catalog->quietDirty());
    ASSERT_FALSE(catalog->isDocumentEdited());

    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(asked.empty());
    CatalogClosing::of(*catalog).close();
    EXPECT_TRUE(wasFinalClosed(*catalog));
    PackageWrites::pending().wait();
    EXPECT_FALSE(catalog->quietDirty());
    QFile plist(package + QStringLiteral("/catalog.plist"));
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    EXPECT_TRUE(CatalogRecord::holdsWindow(CatalogFormat::load(plist.readAll()).data, place));
}

TEST_F(CatalogClosingTest, CancelKeepsTheCatalogOpenAndTheGuardAsksAgain)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    script = { first + 2 }; // Cancel
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, QuitPlan::Approval {});

    // A close that bypasses the questions is refused and becomes them; Save
    // saves and closes.
    script = { first };
    CatalogClosing& closing = CatalogClosing::of(*catalog);
    closing.close();
    EXPECT_FALSE(closing.didClose());
    EXPECT_TRUE(finalClosed.empty());
    EXPECT_TRUE(QuitGate::isGuardAsking(closing));
    // Refused again without a second question while the first is asked.
    closing.close();
    ASSERT_TRUE(waitUntil([&] { return !finalClosed.empty(); }));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].alert.message, QStringLiteral("Save changes to “Trips” before closing?"));
    EXPECT_TRUE(closing.didClose());
    EXPECT_FALSE(catalog->isDocumentEdited());
    EXPECT_FALSE(QuitGate::isGuardAsking(closing));
}

TEST_F(CatalogClosingTest, PendingPromptSaveSkipsTheEmbedAndKeepsTheFieldsPending)
{
    auto catalog = open(QStringLiteral("Trips"));
    makePending(*catalog, { MetaField::rating });
    int embeds = 0;
    CatalogClosing::of(*catalog).hooks.embedPending = [&](ImageLibrary&, auto reply) {
        ++embeds;
        reply({});
    };
    script = { first + 1 }; // Save
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Embed the changes in “Trips” and save it?"));
    EXPECT_EQ(asked[0].alert.info,
        QStringLiteral("1 change is not yet embedded. Embedding writes them into the original files so other "
                       "apps can see them."));
    EXPECT_EQ(asked[0].alert.buttons, pendingButtons);
    EXPECT_EQ(asked[0].alert.commandDButton, 2);
    EXPECT_EQ(asked[0].alert.escapeButton, 3);
    EXPECT_EQ(embeds, 0);
    EXPECT_TRUE(catalog->library().hasPendingEmbeds());
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, (QuitPlan::Approval { true, false }));
    CatalogClosing::of(*catalog).close();
    EXPECT_TRUE(wasFinalClosed(*catalog));
}

TEST_F(CatalogClosingTest, PendingPromptDontSaveApprovesBoth)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    makePending(*catalog, { MetaField::rating, MetaField::title });
    CatalogClosing::of(*catalog).hooks.embedPending = [](ImageLibrary&, auto reply) { reply({}); };
    script = { first + 2 }; // Don't Save
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(asked[0].alert.info.startsWith(QStringLiteral("2 changes are not yet embedded.")));
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, (QuitPlan::Approval { true, true }));
    EXPECT_TRUE(catalog->isDocumentEdited());
}

TEST_F(CatalogClosingTest, WithoutAnEmbedderNoQuestionOffersToEmbed)
{
    // Pending annotations alone: they are kept in the catalog, nothing to ask.
    auto quiet = open(QStringLiteral("Trips"));
    makePending(*quiet, { MetaField::rating });
    auto outcome = ask(*quiet);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(quiet->library().hasPendingEmbeds());

    // With unsaved changes too: the plain save question, no "Embed and Save".
    auto edited = open(QStringLiteral("Walks"));
    edit(*edited);
    makePending(*edited, { MetaField::rating });
    script = { first + 2 }; // Cancel
    outcome = ask(*edited);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.buttons, saveButtons);
    EXPECT_FALSE(asked[0].alert.buttons.contains(QStringLiteral("Embed and Save")));
}

TEST_F(CatalogClosingTest, EmbedAndSaveReportsWhatFailedThenSaves)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    makePending(*catalog, { MetaField::rating });
    int embeds = 0;
    CatalogClosing::of(*catalog).hooks.embedPending = [&](ImageLibrary&, auto reply) {
        ++embeds;
        QTimer::singleShot(10, qApp, [reply] {
            reply({ { QStringLiteral("/x/a.jpg"), QStringLiteral("locked") },
                { QStringLiteral("/x/b.jpg"), QStringLiteral("other") } });
        });
    };
    script = { first, first }; // Embed and Save, then Continue
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_EQ(embeds, 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].alert.message, QStringLiteral("Some changes could not be written"));
    EXPECT_EQ(asked[1].alert.info, QStringLiteral("2 files could not be written."));
    EXPECT_EQ(asked[1].alert.buttons, QStringList { QStringLiteral("Continue") });
    // The save ran after the report: what stayed pending is saved with the catalog.
    EXPECT_FALSE(catalog->isDocumentEdited());
}

// The report tells the failures in the words the closing was handed (the
// embedding's), else only how many files were not written.
TEST_F(CatalogClosingTest, EmbedFailuresAreToldInTheWordsTheClosingIsHanded)
{
    const struct {
        const char* name;
        ClosePrompts::EmbedFailureText words;
        QString info;
    } cases[] = {
        { "no words", {}, QStringLiteral("1 file could not be written.") },
        { "the embedding's words",
            [](const QList<ClosePrompts::EmbedFailure>& failures) {
                return failures.first().first + QStringLiteral(" is locked.");
            },
            QStringLiteral("/x/a.jpg is locked.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        auto catalog = open(QStringLiteral("Trips"));
        edit(*catalog);
        makePending(*catalog, { MetaField::rating });
        CatalogClosing& closing = CatalogClosing::of(*catalog);
        closing.hooks.embedPending = [](ImageLibrary&, auto reply) {
            reply({ { QStringLiteral("/x/a.jpg"), QStringLiteral("locked") } });
        };
        closing.hooks.embedFailureText = c.words;
        script = { first, first }; // Embed and Save, then Continue
        const auto outcome = ask(*catalog);
        ASSERT_TRUE(settle(outcome));
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].alert.info, c.info);
    }
}

TEST_F(CatalogClosingTest, PresetAnswerTakesThePlaceOfTheSaveQuestionOnce)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    CatalogClosing& closing = CatalogClosing::of(*catalog);
    closing.presetAnswer = QuitPlan::Answer::dontSave;
    auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(closing.closeApproval, (QuitPlan::Approval { false, true }));
    EXPECT_FALSE(closing.presetAnswer);

    // Consumed: the next questions ask.
    script = { first + 2 };
    outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(CatalogClosingTest, PresetAnswerDoesNotHideThePendingPrompt)
{
    auto catalog = open(QStringLiteral("Trips"));
    makePending(*catalog, { MetaField::rating });
    CatalogClosing::of(*catalog).hooks.embedPending = [](ImageLibrary&, auto reply) { reply({}); };
    CatalogClosing::of(*catalog).presetAnswer = QuitPlan::Answer::dontSave;
    script = { first + 3 }; // Cancel
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.buttons, pendingButtons);
    EXPECT_FALSE(CatalogClosing::of(*catalog).presetAnswer);
}

TEST_F(CatalogClosingTest, BusyQuestionKeepGoesOnAndStopAsksTheRest)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    ImageLibrary& library = catalog->library();
    UnfinishedAdd record;
    record.added = 1234;
    library.unfinishedAdd.set(record);
    library.isScanning.set(true);

    script = { first }; // Keep Adding
    auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("“Trips” is still adding photos (1,234 added so far)."));
    EXPECT_EQ(asked[0].alert.buttons,
        (QStringList { QStringLiteral("Keep Adding"), QStringLiteral("Stop and Close") }));
    EXPECT_FALSE(asked[0].alert.escapeKeepsFirst);
    EXPECT_TRUE(library.isScanning.get());
    EXPECT_EQ(addStops, 0);
    ASSERT_FALSE(pausedChanges.empty());
    EXPECT_EQ(pausedChanges.front(), std::make_pair(&library, true));
    EXPECT_EQ(pausedChanges.back(), std::make_pair(&library, false));

    script = { first + 1, first + 1 }; // Stop and Close, then Don't Save
    outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_EQ(addStops, 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].alert.buttons, saveButtons);
    EXPECT_EQ(CatalogClosing::of(*catalog).closeApproval, (QuitPlan::Approval { false, true }));
}

TEST_F(CatalogClosingTest, AnUntitledCatalogBeingAddedToIsAskedAboutAPlainAdd)
{
    Catalog catalog;
    hookUp(catalog);
    catalog.makeWindowControllers();
    ASSERT_TRUE(waitUntil([&] { return catalog.isReadyForEdits(); }));
    catalog.library().isScanning.set(true);
    script = { first + 1 };
    const auto outcome = ask(catalog);
    ASSERT_TRUE(settle(outcome));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].alert.buttons.size(), 2);
    EXPECT_EQ(asked[0].alert.buttons.last(), QStringLiteral("Stop and Close"));
    // The quit's view of the same work is an add into an unsaved catalog.
    catalog.library().isScanning.set(true);
    const QList<BusyWork> work = CatalogClosing::of(catalog).busyWork();
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work[0].kind, BusyWork::Kind::addingUnsaved);
    catalog.library().isScanning.set(false);
}

TEST_F(CatalogClosingTest, WaitsWhileASaveIsWritten)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    bool saved = false;
    catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
        [&saved](std::exception_ptr) { saved = true; });
    ASSERT_TRUE(catalog->isSaving());
    bool savedWhenAnswered = false;
    auto outcome = std::make_shared<Outcome>();
    CatalogClosing::of(*catalog).askCloseQuestions(
        QString::fromLatin1(CatalogClosing::closeTag), [&, outcome](bool result) {
            savedWhenAnswered = saved;
            record(outcome)(result);
        });
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(savedWhenAnswered);
    EXPECT_TRUE(asked.empty());
}

TEST_F(CatalogClosingTest, AnotherSheetRefusesTheCloseAndTheOutsideChangesNoteGivesWay)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    FakeCatalogWindow window(&catalog->library());
    window.show();

    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(sheet->isVisible());
    delete sheet;

    auto* note = new QDialog(&window);
    note->setObjectName(QString::fromLatin1(CatalogClosing::outsideAlertName));
    note->setWindowModality(Qt::WindowModal);
    note->show();
    script = { first + 2 };
    outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(note->isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].window, &window);
    delete note;
}

TEST_F(CatalogClosingTest, ADocumentReleasedWhileAnAlertIsUpStillAnswersFalse)
{
    auto catalog = open(QStringLiteral("Trips"));
    edit(*catalog);
    const auto outcome = ask(*catalog); // no scripted answer: the alert stays up
    ASSERT_TRUE(waitUntil([&] { return !held.empty(); }));
    EXPECT_FALSE(outcome->done);
    catalog.reset();
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    // The late answer of the alert changes nothing.
    held[0](first);
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome->calls, 1);
}

TEST_F(CatalogClosingTest, ADocumentReleasedWhileAStepWaitsStillAnswersFalse)
{
    auto catalog = open(QStringLiteral("Trips"));
    // An embed run that never ends after its stop: the questions wait for it.
    auto run = std::make_shared<FileWorkRun>(5);
    catalog->library().embedRuns.append(run);
    script = { first + 1 }; // Stop and Close
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(waitUntil([&] { return run->stopRequested(); }));
    // Looks again and again while the run does not end.
    CatalogClosing& closing = CatalogClosing::of(*catalog);
    ASSERT_TRUE(waitUntil([&] { return closing.waitsForWork() >= 2; }));
    EXPECT_FALSE(outcome->done);
    EXPECT_EQ(asked.size(), 1u);
    catalog.reset();
    ASSERT_TRUE(settle(outcome));
    EXPECT_FALSE(outcome->result);
    EXPECT_EQ(outcome->calls, 1);
}

TEST_F(CatalogClosingTest, ClosingEitherCatalogDropsTheirCrossWindowUndo)
{
    auto source = open(QStringLiteral("Source"));
    auto target = open(QStringLiteral("Target"));
    auto other = open(QStringLiteral("Other"));
    UndoableAction move;
    move.payload = UndoableAction::CrossWindowMove { {}, source->library().documentID,
        target->library().documentID, {} };
    target->library().undoAction.set(move);
    target->library().redoInverseAction = move;
    UndoableAction sort;
    sort.payload = UndoableAction::Reorder {};
    other->library().undoAction.set(sort);

    CatalogClosing::of(*source).close();
    EXPECT_TRUE(wasFinalClosed(*source));
    EXPECT_FALSE(target->library().undoAction.get());
    EXPECT_FALSE(target->library().redoAction.get());
    EXPECT_FALSE(target->library().redoInverseAction);
    EXPECT_TRUE(other->library().undoAction.get());
}

TEST_F(CatalogClosingTest, AnEmbedRunIsPausedWhileAskedAndStoppedByStopAndClose)
{
    auto catalog = open(QStringLiteral("Trips"));
    ImageLibrary& library = catalog->library();
    auto run = std::make_shared<FileWorkRun>(10);
    run->done = 3;
    library.embedRuns.append(run);
    bool pausedWhileAsked = false;
    CatalogClosing::of(*catalog).hooks.asker
        = [&](const ClosePrompts::Alert& alert, QWidget* window, ClosePrompts::Reply reply) {
              asked.push_back({ alert, window });
              {
                  std::lock_guard guard(run->lock);
                  pausedWhileAsked = run->paused;
              }
              QTimer::singleShot(0, qApp, [reply] { reply(first + 1); }); // Stop and Close
              // The run ends a while after it was told to stop.
              QTimer::singleShot(300, qApp, [&library] { library.embedRuns.clear(); });
          };
    const auto outcome = ask(*catalog);
    ASSERT_TRUE(settle(outcome));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(library.embedRuns.isEmpty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0].alert.message, QStringLiteral("“Trips” is still saving changes into your files (3 of 10)."));
    EXPECT_EQ(asked[0].alert.buttons,
        (QStringList { QStringLiteral("Keep Working"), QStringLiteral("Stop and Close") }));
    EXPECT_TRUE(pausedWhileAsked);
    std::lock_guard guard(run->lock);
    EXPECT_TRUE(run->stop);
    EXPECT_FALSE(run->paused);
}
