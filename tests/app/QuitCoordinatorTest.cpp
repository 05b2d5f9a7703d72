/*
 * Drives a quit from the request, through the questions about open catalogs, to approval or
 * cancellation, and checks what was asked, what closed and which hooks ran. The fixture's asker
 * records each alert in asked, answers it from script while entries remain, and otherwise leaves
 * the reply in held for the test to call. Tests enter through QuitGate, which finishes in the
 * terminate hook, or through QuitCoordinator::start, which reports to a callback. The outcome
 * arrives later, so tests wait for it before checking counts.
 */
#include "ClosingFixture.h"

#include "app/ui/QuitCoordinator.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

using namespace vt;
using namespace vt::test;

namespace {

// Answers count up from this value in the order of the alert's buttons: with Embed and Save, Save,
// Don't Save and Cancel, first + 1 is Save.
constexpr int first = ClosePrompts::firstButton;

class QuitCoordinatorTest : public ClosingFixture {
public:
    // GoogleTest builds a new fixture for each test, so the counters start at zero and an expected
    // 1 means exactly once in that test.
    int started = 0;
    int cancelled = 0;
    int terminated = 0;
    // What the application's delegate hands to the quit, counted, with the
    // fixture's asker.
    QuitGate::Hooks quitHooks { { [this] { ++started; }, [this] { ++cancelled; } }, [this] { ++terminated; },
        asker };

    // A catalog without a closing record counts as open. Otherwise its own record and the
    // fixture's note of the final close must agree.
    bool isClosed(Catalog& catalog) const
    {
        const CatalogClosing* closing = CatalogClosing::find(catalog);
        return closing && closing->didClose() && wasFinalClosed(catalog);
    }
};

} // namespace

TEST_F(QuitCoordinatorTest, NoCatalogOpenApprovesTheQuitAtOnce)
{
    // Even with nothing to ask, the first request is turned down: the quit runs by itself and ends
    // in the terminate hook. Only a request made after that approval gets true.
    EXPECT_FALSE(QuitGate::shouldTerminate(quitHooks));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_TRUE(QuitGate::approved());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(cancelled, 0);
    // Approved: the next request goes through.
    EXPECT_TRUE(QuitGate::shouldTerminate(quitHooks));
}

TEST_F(QuitCoordinatorTest, EachCatalogIsAskedInTurnAndClosedAsItAnswers)
{
    auto trips = open(QStringLiteral("Trips"));
    auto work = open(QStringLiteral("Work"));
    edit(*trips);
    edit(*work);
    // Work's window is in front: it is asked first.
    FakeCatalogWindow window(&work->library());
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();

    script = { first + 1 }; // Don't Save for Work; Trips' question stays up
    QuitGate::quit(quitHooks);
    EXPECT_TRUE(QuitCoordinator::isUnderWay());
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Save changes to “Work” before quitting?"));
    EXPECT_EQ(asked[0].window, &window);
    EXPECT_EQ(asked[1].alert.message, QStringLiteral("Save changes to “Trips” before quitting?"));
    // Work is already closed while Trips' question is still up: closing does not wait until all
    // the catalogs have answered.
    EXPECT_TRUE(isClosed(*work));
    EXPECT_FALSE(isClosed(*trips));
    // A second request while the quit runs starts nothing.
    EXPECT_FALSE(QuitGate::shouldTerminate(quitHooks));
    EXPECT_EQ(started, 1);

    // Work was answered from the script, so the only reply waiting here is the one for Trips.
    held.front()(first); // Save Trips
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_TRUE(isClosed(*trips));
    // Being closed would not tell Save from Don't Save; the cleared edited flag does.
    EXPECT_FALSE(trips->isDocumentEdited());
    EXPECT_TRUE(QuitGate::approved());
    EXPECT_FALSE(QuitCoordinator::isUnderWay());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(QuitCoordinatorTest, AfterASaveTheQuitAsksOnlyAboutAnnotationsNotYetEmbedded)
{
    // Both catalogs were rated and saved; only Rated's ratings are still to be
    // written into its files.
    auto rated = open(QStringLiteral("Rated"));
    auto embedded = open(QStringLiteral("Embedded"));
    int embeds = 0;
    for (Catalog* catalog : { rated.get(), embedded.get() }) {
        edit(*catalog);
        CatalogClosing::of(*catalog).hooks.embedPending = [&](ImageLibrary&, auto reply) {
            ++embeds;
            reply({});
        };
    }
    makePending(*rated, { MetaField::rating });
    for (Catalog* catalog : { rated.get(), embedded.get() }) {
        // Empty means that the save has not replied yet, which keeps a slow save apart from a
        // failed one.
        std::optional<bool> saved;
        catalog->saveDocument([&](bool ok) { saved = ok; });
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
        ASSERT_TRUE(*saved);
        ASSERT_FALSE(catalog->isDocumentEdited());
    }
    // Saving the catalog leaves the pending embeds in place. Without them Rated would be as clean
    // as Embedded, and there would be nothing to ask.
    ASSERT_TRUE(rated->library().hasPendingEmbeds());

    QuitGate::quit(quitHooks);
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Embed the changes in “Rated” and save it?"));
    EXPECT_EQ(asked[0].alert.buttons,
        (QStringList { QStringLiteral("Embed and Save"), QStringLiteral("Save"), QStringLiteral("Don’t Save"),
            QStringLiteral("Cancel") }));
    // Return presses the first button, as the close prompt has it.
    const std::unique_ptr<QMessageBox> box = ClosePrompts::makeBox(asked[0].alert);
    ASSERT_TRUE(box->defaultButton());
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Embed and Save"));

    held.front()(first + 1); // Save: the files stay as they are
    // The wait also ends on a second question, so a wrong one about Embedded fails at the next
    // check rather than after the full waiting time.
    ASSERT_TRUE(waitUntil([&] { return terminated == 1 || asked.size() > 1; }));
    EXPECT_EQ(asked.size(), 1u); // nothing asked of Embedded
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(isClosed(*rated));
    EXPECT_TRUE(isClosed(*embedded));
    EXPECT_EQ(embeds, 0);
}

TEST_F(QuitCoordinatorTest, CancelAtTheSecondCatalogKeepsTheFirstClosedAndTheRestOpen)
{
    auto one = open(QStringLiteral("One"));
    auto two = open(QStringLiteral("Two"));
    auto three = open(QStringLiteral("Three"));
    edit(*one);
    edit(*two);
    edit(*three);

    std::optional<bool> outcome;
    // The catalogs are taken in the order they were opened: One gets Don't Save, Two gets Cancel,
    // and Three is never reached, hence two questions for three edited catalogs.
    script = { first + 1, first + 2 }; // Don't Save, then Cancel
    QuitCoordinator::start([&](bool approved) { outcome = approved; }, quitHooks.listeners, quitHooks.asker);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(isClosed(*one));
    EXPECT_FALSE(isClosed(*two));
    EXPECT_FALSE(isClosed(*three));
    EXPECT_TRUE(two->isDocumentEdited());
    // After the cancel, One's approval is back at its default value, although One itself stays
    // closed.
    EXPECT_EQ(CatalogClosing::of(*one).closeApproval, QuitPlan::Approval {});
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(QuitGate::approved());
    EXPECT_FALSE(QuitCoordinator::isUnderWay());
    EXPECT_EQ(terminated, 0);

    // The next request starts a new quit from the beginning, with the rest.
    script = { first + 1, first + 1 };
    EXPECT_FALSE(QuitGate::shouldTerminate(quitHooks));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    // Two questions from the cancelled quit plus one each for Two and Three make four. One is
    // closed and is not asked about again, so asked[2] opens the second quit.
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].alert.message, QStringLiteral("Save changes to “Two” before quitting?"));
    EXPECT_TRUE(isClosed(*three));
}

TEST_F(QuitCoordinatorTest, KeepAtTheBusyQuestionEndsTheQuitAndTheWorkGoesOn)
{
    auto trips = open(QStringLiteral("Trips"));
    auto work = open(QStringLiteral("Work"));
    // Nothing is edited, so the running add is the only reason for a question.
    trips->library().isScanning.set(true);

    std::optional<bool> outcome;
    script = { first }; // Keep Adding
    QuitCoordinator::start([&](bool approved) { outcome = approved; }, quitHooks.listeners, quitHooks.asker);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    ASSERT_EQ(asked.size(), 1u);
    // The busy question is not tied to a catalog's window; the asker gets null for it.
    EXPECT_EQ(asked[0].window, nullptr);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("“Trips” is still adding photos (0 added so far)."));
    EXPECT_EQ(asked[0].alert.buttons,
        (QStringList { QStringLiteral("Keep Adding"), QStringLiteral("Stop and Quit") }));
    EXPECT_TRUE(trips->library().isScanning.get());
    EXPECT_EQ(addStops, 0);
    // Paused for the question, then resumed.
    const auto paused
        = std::find(pausedChanges.begin(), pausedChanges.end(), std::make_pair(&trips->library(), true));
    ASSERT_NE(paused, pausedChanges.end());
    // The search starts at the pause found above, so a resume noted before that pause does not
    // count.
    EXPECT_NE(std::find(paused, pausedChanges.end(), std::make_pair(&trips->library(), false)),
        pausedChanges.end());
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(isClosed(*trips));
    // Work is idle and could have closed, but the busy question comes before any catalog is
    // closed, so keeping the add leaves both open.
    EXPECT_FALSE(isClosed(*work));
    trips->library().isScanning.set(false);
}

// The application's road: the gate's quit asks its busy question through the
// quit's asker; Stop ends the add, the catalog closes and the application ends.
TEST_F(QuitCoordinatorTest, StopAtTheBusyQuestionOfAQuitStopsTheAddAndEndsTheApplication)
{
    auto trips = open(QStringLiteral("Trips"));
    trips->library().isScanning.set(true);

    script = { first + 1 }; // Stop and Quit
    QuitGate::quit(quitHooks);
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    // Stopping the add is the only thing to confirm: Trips has no edits, so no save question
    // follows.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.buttons,
        (QStringList { QStringLiteral("Keep Adding"), QStringLiteral("Stop and Quit") }));
    EXPECT_EQ(addStops, 1);
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_EQ(cancelled, 0);
}

TEST_F(QuitCoordinatorTest, DontSaveForANewCatalogBeingAddedToClosesItWithoutAsking)
{
    Catalog fresh;
    // This catalog is built directly instead of through open(), so the fixture's hooks have to be
    // attached by hand.
    hookUp(fresh);
    fresh.makeWindowControllers();
    ASSERT_TRUE(waitUntil([&] { return fresh.isReadyForEdits(); }));
    fresh.library().isScanning.set(true);

    std::optional<bool> outcome;
    script = { first + 2 }; // Don't Save
    QuitCoordinator::start([&](bool approved) { outcome = approved; }, quitHooks.listeners, quitHooks.asker);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    // One question covers both the running add and the unsaved catalog, so Don't Save settles
    // both: the add is stopped and the catalog closes.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Stop adding and save “Untitled”?"));
    EXPECT_EQ(asked[0].alert.buttons.size(), 3);
    EXPECT_TRUE(asked[0].alert.escapeKeepsFirst);
    EXPECT_EQ(addStops, 1);
    EXPECT_TRUE(isClosed(fresh));
}

TEST_F(QuitCoordinatorTest, ACatalogClosedBeforeItsTurnIsSkipped)
{
    auto one = open(QStringLiteral("One"));
    auto two = open(QStringLiteral("Two"));
    edit(*one);
    edit(*two);
    std::optional<bool> outcome;
    // With no script, One's question stays unanswered, which leaves time to destroy Two while the
    // quit is under way.
    QuitCoordinator::start([&](bool approved) { outcome = approved; }, quitHooks.listeners, quitHooks.asker);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // Two goes away by another path while One's question is up.
    two.reset();
    // This answer moves the quit on to Two, which no longer exists. It must be passed over without
    // a question and without spoiling the approval.
    held.front()(first + 1);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(isClosed(*one));
}

TEST_F(QuitCoordinatorTest, ADocumentReleasedDuringItsQuestionEndsTheQuitInsteadOfHangingIt)
{
    auto one = open(QStringLiteral("One"));
    edit(*one);
    std::optional<bool> outcome;
    QuitCoordinator::start([&](bool approved) { outcome = approved; }, quitHooks.listeners, quitHooks.asker);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // The reply in held is never called, so the quit has to notice by itself that its catalog is
    // gone.
    one.reset();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    // Unlike a catalog lost before its turn, one lost during its question counts as a cancel.
    EXPECT_FALSE(*outcome);
    // A quit left under way would block later ones, since a request made during a quit starts
    // nothing.
    EXPECT_FALSE(QuitCoordinator::isUnderWay());
    EXPECT_EQ(cancelled, 1);
}
