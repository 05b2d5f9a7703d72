#include "ClosingFixture.h"

#include "app/KeptAtQuit.h"
#include "app/ui/InUseAlert.h"
#include "app/ui/QuitCoordinator.h"
#include "app/ui/SignalQuit.h"
#include "platform/QuitSignals.h"
#include "window/ui/WindowAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <csignal>

using namespace vt;
using namespace vt::test;

namespace {

constexpr int first = ClosePrompts::firstButton;

// A real termination signal, raised in the test process, on its way to the
// quit as the application wires it; the quit's questions are answered from
// the fixture's script unless a test shows them for real.
class SignalQuitTest : public ClosingFixture {
public:
    int started = 0;
    int cancelled = 0;
    int terminated = 0;
    // What the application's delegate hands to the quit, counted, with the
    // fixture's asker.
    QuitGate::Hooks quitHooks { { [this] { ++started; }, [this] { ++cancelled; } }, [this] { ++terminated; },
        asker };
    int seen = 0;
    // The end of the process the signal arms, recorded: the limits asked for.
    std::vector<std::chrono::milliseconds> deadlines;
    // From the signal on, in the test's own time.
    QElapsedTimer sinceSignal;
    std::unique_ptr<QuitSignals> signals;
    std::unique_ptr<SignalQuit> signalQuit;

    // A grace long enough that the tests where the user answers meet none of its answers.
    static constexpr SignalQuit::Timing userAnswers { std::chrono::seconds(60),
        std::chrono::milliseconds(9500) };
    // The application's own timing.
    static constexpr SignalQuit::Timing application {};

    void SetUp() override
    {
        ClosingFixture::SetUp();
        signals = std::make_unique<QuitSignals>();
        wire(userAnswers);
        // After the quit's own handler: when it counts, the signal has been handled.
        QObject::connect(signals.get(), &QuitSignals::received, [this] { ++seen; });
    }

    void wire(SignalQuit::Timing timing)
    {
        signalQuit = std::make_unique<SignalQuit>(
            *signals, [this] { QuitGate::quit(quitHooks); },
            [this](std::chrono::milliseconds limit) { deadlines.push_back(limit); }, timing);
    }

    void signal()
    {
        sinceSignal.start();
        ::raise(SIGTERM);
    }

    // The quit went through by itself, and the end of the process was armed
    // once, at most 10 s after the signal, for whatever might hold it.
    ::testing::AssertionResult endedInTime()
    {
        if (!waitUntil([&] { return terminated == 1; }))
            return ::testing::AssertionFailure() << "the quit did not go through";
        if (deadlines.size() != 1 || deadlines.front() > std::chrono::seconds(10))
            return ::testing::AssertionFailure() << "the end of the process was not armed once within 10 s";
        return ::testing::AssertionSuccess() << sinceSignal.elapsed() << " ms";
    }

    // Embeds asked of the catalog's closing, counted; each writes nothing.
    int embeds = 0;
    void countEmbeds(Catalog& catalog)
    {
        CatalogClosing::of(catalog).hooks.embedPending
            = [this](ImageLibrary&, std::function<void(QList<ClosePrompts::EmbedFailure>)> done) {
                  ++embeds;
                  done({});
              };
    }

    // The real alerts of the catalog's closing and of the quit.
    void realAlerts(Catalog& catalog)
    {
        CatalogClosing::of(catalog).hooks.asker = {};
        quitHooks.asker = {};
    }

    void TearDown() override
    {
        signalQuit.reset();
        signals.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                delete box;
        ClosingFixture::TearDown();
    }

    static QString savedText(const Catalog& catalog)
    {
        QFile file(*catalog.fileURL() + QStringLiteral("/catalog.plist"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString();
    }

    static QMessageBox* shownBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    static bool press(const QString& title)
    {
        QMessageBox* box = shownBox();
        if (!box)
            return false;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title) {
                button->click();
                return true;
            }
        return false;
    }

    static WindowAlerts::Alert outsideAlert(QWidget* window)
    {
        WindowAlerts::Alert alert;
        alert.window = window;
        alert.message = QStringLiteral("Outside Vantorelle: 60 files changed.");
        alert.buttons = { QStringLiteral("OK") };
        alert.refusalChoice = true;
        return alert;
    }

    static bool isClosed(Catalog& catalog)
    {
        const CatalogClosing* closing = CatalogClosing::find(catalog);
        return closing && closing->didClose();
    }
};

} // namespace

// An alert run in a nested event loop: the signal answers it, the loop returns
// to its caller, and the quit goes on.
TEST_F(SignalQuitTest, AnInformationalAlertInANestedLoopIsAnsweredAndTheQuitGoesOn)
{
    QTimer::singleShot(0, qApp, [] { ::raise(SIGTERM); });
    // Bounds a failure only: a box the signal leaves open is closed without an answer.
    QTimer failure;
    failure.setSingleShot(true);
    QObject::connect(&failure, &QTimer::timeout, [] {
        if (QMessageBox* box = shownBox())
            box->reject();
    });
    failure.start(std::chrono::seconds(60));
    const WindowAlerts::Answer answer = WindowAlerts::askModal(outsideAlert(nullptr));
    failure.stop();
    EXPECT_EQ(answer.index, 0);
    EXPECT_FALSE(answer.choice.box);
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(signalQuit->pending());
}

// The note about files changed outside, up as a sheet on an edited catalog's
// window: answered by the signal, then the quit asks its own question about
// the unsaved changes and ends after it.
TEST_F(SignalQuitTest, AnInformationalSheetIsAnsweredAndTheQuitAsksItsOwnQuestions)
{
    auto trips = open(QStringLiteral("Trips"));
    edit(*trips);
    FakeCatalogWindow window(&trips->library());
    window.show();
    std::optional<int> noteAnswer;
    WindowAlerts::ask(outsideAlert(&window), [&](const WindowAlerts::Answer& a) { noteAnswer = a.index; });
    ASSERT_TRUE(WindowAlerts::hasSheet(&window));

    script = { first + 1 }; // Don't Save
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(noteAnswer, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, QStringLiteral("Save changes to “Trips” before quitting?"));
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_EQ(cancelled, 0);
}

// A question up when the signal comes keeps its place; the quit starts once it
// is answered, and not before (a quit meeting the sheet would stop at once).
TEST_F(SignalQuitTest, AQuestionUpWhenTheSignalComesIsAnsweredFirstThenTheQuitGoesOn)
{
    auto trips = open(QStringLiteral("Trips"));
    FakeCatalogWindow window(&trips->library());
    window.show();
    WindowAlerts::Alert question;
    question.window = &window;
    question.message = QStringLiteral("2 files were moved");
    question.buttons = { QStringLiteral("Update"), QStringLiteral("Keep as Missing") };
    std::optional<int> answer;
    WindowAlerts::ask(question, [&](const WindowAlerts::Answer& a) { answer = a.index; });

    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return seen == 1; }));
    EXPECT_TRUE(signalQuit->pending());
    EXPECT_TRUE(WindowAlerts::hasSheet(&window));
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(isClosed(*trips));

    ASSERT_TRUE(press(QStringLiteral("Keep as Missing")));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(signalQuit->pending());
}

// A signal while the quit's own question is up leaves the answer to the user
// during the grace: a Cancel ends that quit, but the application still ends:
// the quit is asked again, and its question answered Save after the grace.
TEST_F(SignalQuitTest, ACancelDuringTheGraceDoesNotKeepTheApplicationFromEnding)
{
    wire(application);
    auto trips = open(QStringLiteral("Trips"));
    edit(*trips);
    FakeCatalogWindow window(&trips->library());
    window.show();
    realAlerts(*trips);
    QuitGate::quit(quitHooks);
    ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }));
    ASSERT_EQ(shownBox()->text(), QStringLiteral("Save changes to “Trips” before quitting?"));

    signal();
    ASSERT_TRUE(waitUntil([&] { return seen == 1; }));
    EXPECT_FALSE(signalQuit->pending());
    ASSERT_TRUE(press(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }));
    EXPECT_FALSE(isClosed(*trips));

    EXPECT_TRUE(endedInTime());
    EXPECT_EQ(started, 2);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_FALSE(trips->isDocumentEdited());
}

// A note run in a nested loop whose caller goes on to a question once it is
// answered: the question is waited for too.
TEST_F(SignalQuitTest, AQuestionThatAnAnsweredNoteLeadsToIsWaitedForToo)
{
    auto trips = open(QStringLiteral("Trips"));
    FakeCatalogWindow window(&trips->library());
    window.show();
    QTimer::singleShot(0, qApp, [] { ::raise(SIGTERM); });
    ASSERT_EQ(WindowAlerts::askModal(outsideAlert(nullptr)).index, 0);
    WindowAlerts::Alert question;
    question.window = &window;
    question.message = QStringLiteral("Put the file back?");
    question.buttons = { QStringLiteral("Put Back"), QStringLiteral("Leave It") };
    std::optional<int> answer;
    WindowAlerts::ask(question, [&](const WindowAlerts::Answer& a) { answer = a.index; });

    bool turned = false;
    QTimer::singleShot(0, qApp, [&] { turned = true; });
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(signalQuit->pending());

    ASSERT_TRUE(press(QStringLiteral("Leave It")));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_EQ(cancelled, 0);
}

// Each question that decides what happens to the catalog's data, up when the
// signal comes: left to the user for the grace, then answered with what loses
// nothing and writes nothing into media files, and the application ends.
TEST_F(SignalQuitTest, EveryQuestionAboutDataIsAnsweredSafelyAfterTheGraceAndTheApplicationEnds)
{
    struct Case {
        const char* name;
        QString catalog;
        bool pending; // changes not embedded yet: the embed question
        QString question;
    };
    const Case cases[] = {
        { "Save changes?", QStringLiteral("Trips"), false,
            QStringLiteral("Save changes to “Trips” before quitting?") },
        { "Embed the changes and save it?", QStringLiteral("Walks"), true,
            QStringLiteral("Embed the changes in “Walks” and save it?") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitGate::resetApproval();
        terminated = 0;
        started = 0;
        deadlines.clear();
        wire(application);
        auto trips = open(c.catalog);
        embeds = 0;
        countEmbeds(*trips);
        edit(*trips);
        if (c.pending)
            makePending(*trips, MetaFieldSet { MetaField::rating });
        const QString before = savedText(*trips);
        FakeCatalogWindow window(&trips->library());
        window.show();
        realAlerts(*trips);
        QuitGate::quit(quitHooks);
        ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }));
        ASSERT_EQ(shownBox()->text(), c.question);

        signal();
        ASSERT_TRUE(waitUntil([&] { return seen > 0 && signalQuit->ending(); }));
        // Still the user's to answer.
        EXPECT_TRUE(shownBox() != nullptr);
        EXPECT_TRUE(endedInTime());
        EXPECT_GE(sinceSignal.elapsed(), 3000);
        EXPECT_EQ(embeds, 0);
        EXPECT_TRUE(isClosed(*trips));
        EXPECT_FALSE(trips->isDocumentEdited());
        EXPECT_NE(savedText(*trips), before);
        EXPECT_EQ(trips->library().hasPendingEmbeds(), c.pending);
        seen = 0;
    }
}

// Notices whose other buttons only show more: answered with their default at
// once, long before any grace is over.
TEST_F(SignalQuitTest, NoticesWhoseOtherButtonsOnlyShowMoreAreAnsweredAtOnce)
{
    const QStringList seconds { QStringLiteral("Select These Files"), QStringLiteral("Show List") };
    for (const QString& second : seconds) {
        SCOPED_TRACE(qPrintable(second));
        QuitGate::resetApproval();
        terminated = 0;
        deadlines.clear();
        wire(userAnswers);
        auto trips = open(QStringLiteral("Trips"));
        FakeCatalogWindow window(&trips->library());
        window.show();
        WindowAlerts::Alert alert = outsideAlert(&window);
        alert.buttons = { QStringLiteral("OK"), second };
        alert.onlyInforms = true;
        std::optional<int> answer;
        WindowAlerts::ask(alert, [&](const WindowAlerts::Answer& a) { answer = a.index; });
        ASSERT_TRUE(WindowAlerts::hasSheet(&window));

        signal();
        EXPECT_TRUE(endedInTime());
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(isClosed(*trips));
        seen = 0;
    }
}

// The question of a catalog another session holds: Close, which opens nothing.
TEST_F(SignalQuitTest, TheInUseQuestionIsAnsweredCloseAfterTheGrace)
{
    wire(application);
    FakeCatalogWindow window(nullptr);
    window.show();
    CatalogInUse::Marker marker;
    marker.computer = QStringLiteral("Studio");
    marker.user = QStringLiteral("ann");
    std::optional<int> response;
    InUseAlert::show(&window, QStringLiteral("Trips"), marker, false, [&](int given) { response = given; });

    signal();
    EXPECT_TRUE(endedInTime());
    EXPECT_EQ(response, int(InUseAlert::close));
    EXPECT_GE(sinceSignal.elapsed(), 3000);
}

// A catalog never saved has no place a save panel could give now: it is
// saved as a new catalog that the next launch reopens, nothing discarded.
TEST_F(SignalQuitTest, ACatalogNeverSavedIsKeptAsANewCatalog)
{
    wire(application);
    auto untitled = std::make_unique<Catalog>();
    hookUp(*untitled);
    untitled->makeWindowControllers();
    ASSERT_TRUE(waitUntil([&] { return untitled->isReadyForEdits(); }));
    ImageLibrary& library = untitled->library();
    library.assets.set({ ImageAsset(
        QUuid::createUuid(), home.file(QStringLiteral("photos/a.jpg")), QStringLiteral("jpg")) });
    edit(*untitled);
    FakeCatalogWindow window(&library);
    window.show();
    realAlerts(*untitled);
    QuitGate::quit(quitHooks);
    ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }));

    signal();
    EXPECT_TRUE(endedInTime());
    ASSERT_TRUE(untitled->fileURL().has_value());
    EXPECT_EQ(*untitled->fileURL(),
        KeptAtQuit::folder() + QStringLiteral("/") + untitled->displayName() + QStringLiteral(".vantorelle"));
    EXPECT_TRUE(QFileInfo::exists(*untitled->fileURL() + QStringLiteral("/catalog.plist")));
    EXPECT_FALSE(untitled->isDocumentEdited());
}

// A signal while a save is being written: the quit waits for it, then its
// embed question is answered Save once the grace is over, and the
// application ends with the changes kept and nothing embedded.
TEST_F(SignalQuitTest, ASignalDuringASaveEndsAfterItWithTheChangesKept)
{
    wire(application);
    auto trips = open(QStringLiteral("Trips"));
    countEmbeds(*trips);
    edit(*trips);
    makePending(*trips, MetaFieldSet { MetaField::rating });
    FakeCatalogWindow window(&trips->library());
    window.show();
    realAlerts(*trips);
    trips->saveDocument();
    ASSERT_TRUE(trips->isSaving());
    signal();
    EXPECT_TRUE(endedInTime());
    EXPECT_EQ(embeds, 0);
    EXPECT_TRUE(isClosed(*trips));
    EXPECT_FALSE(trips->isDocumentEdited());
    EXPECT_TRUE(trips->library().hasPendingEmbeds());
}
