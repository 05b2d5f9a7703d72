#include "ClosingFixture.h"

#include "app/ui/QuitCoordinator.h"
#include "app/ui/SignalQuit.h"
#include "platform/QuitSignals.h"
#include "window/ui/WindowAlerts.h"

#include <QAbstractButton>
#include <QApplication>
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
    std::unique_ptr<QuitSignals> signals;
    std::unique_ptr<SignalQuit> signalQuit;

    void SetUp() override
    {
        ClosingFixture::SetUp();
        signals = std::make_unique<QuitSignals>();
        signalQuit = std::make_unique<SignalQuit>(*signals, [this] { QuitGate::quit(quitHooks); });
        // After the quit's own handler: when it counts, the signal has been handled.
        QObject::connect(signals.get(), &QuitSignals::received, [this] { ++seen; });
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

// A signal while the quit's own question is up leaves the answer to the user:
// a Cancel ends that quit, and no other starts.
TEST_F(SignalQuitTest, ASignalDuringTheQuitsOwnQuestionLeavesItsAnswerToTheUser)
{
    auto trips = open(QStringLiteral("Trips"));
    edit(*trips);
    FakeCatalogWindow window(&trips->library());
    window.show();
    // The real alerts.
    CatalogClosing::of(*trips).hooks.asker = {};
    quitHooks.asker = {};
    QuitGate::quit(quitHooks);
    ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }));
    ASSERT_EQ(shownBox()->text(), QStringLiteral("Save changes to “Trips” before quitting?"));

    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return seen == 1; }));
    EXPECT_FALSE(signalQuit->pending());
    ASSERT_TRUE(press(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }));
    // Whatever the end of the question set going has run by then.
    bool turned = false;
    QTimer::singleShot(0, qApp, [&] { turned = true; });
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_EQ(shownBox(), nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(isClosed(*trips));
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
