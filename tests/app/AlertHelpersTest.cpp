/*
 * Checks how alerts answer Escape, which events clear the status message, when a click only
 * focuses a window, and how the in-use question and overlong alerts fit the screen. The clearing
 * and focusing rules run on plain structs of facts, so their tables need no window; the alert
 * tests show real windows and wait until these are exposed before sending input. The two layout
 * tests first ask onScreenOf1280x720, which either lets the body run or runs the same test in a
 * child process and has the caller return. Alerts are found through shownAlert, so a test keeps
 * only one up at a time.
 */
#include "app/ui/AlertEscape.h"
#include "app/ui/ClickToFocus.h"
#include "app/ui/InUseAlert.h"
#include "app/ui/StatusMessageClearing.h"
#include "catalog/CatalogInUse.h"
#include "support/ChildRun.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A shown message box with two buttons that counts the clicks on its first one. The members depend
// on their order: box is declared before the buttons because its addButton makes them, and it owns
// both.
struct EscapeAlert {
    QMessageBox box;
    QPushButton* first = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    // With two buttons and neither a reject nor a no role among them, QMessageBox finds no Escape
    // button of its own, so the clicks counted after Escape come from the monitor.
    QPushButton* second = box.addButton(QStringLiteral("Select Those Items"), QMessageBox::ActionRole);
    int firstClicks = 0;
    EscapeAlert()
    {
        // Clicking would close the box; the test keeps it up to count.
        QObject::disconnect(first, nullptr, &box, nullptr);
        // The handler captures this, so the struct has to stay where it was built for as long as
        // the button can be clicked.
        QObject::connect(first, &QPushButton::clicked, [this] { ++firstClicks; });
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    // Sends the key to the window handle instead of a widget, so it takes the route of typed
    // input. Events are then processed once, so the caller can read firstClicks straight away.
    void escapeIn(QWindow* window)
    {
        QTest::keyClick(window, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
};

TEST(AlertEscapeTest, EscapeClicksTheChosenButtonWhileTheMonitorLives)
{
    EscapeAlert alert;
    // The monitor works for as long as this pointer holds it. Declared after the alert, it is also
    // destroyed before the button and the box it was given.
    std::unique_ptr<QObject> monitor = AlertEscape::clicks(alert.first, &alert.box);
    ASSERT_NE(monitor, nullptr);
    alert.escapeIn(alert.box.windowHandle());
    EXPECT_EQ(alert.firstClicks, 1);

    // Escape typed in another window is not the alert's.
    QMainWindow other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The count has to stay at 1: the same key in a different window must not add a second click.
    alert.escapeIn(other.windowHandle());
    EXPECT_EQ(alert.firstClicks, 1);

    // Once the monitor is gone, Escape no longer presses the button.
    monitor.reset();
    // The box is still up here, because its own reaction to the button was disconnected. An
    // unchanged count therefore comes from the missing monitor and not from a closed alert.
    alert.escapeIn(alert.box.windowHandle());
    EXPECT_EQ(alert.firstClicks, 1);
}

TEST(AlertEscapeTest, SheetAlsoAnswersEscapeTypedInItsParentWindow)
{
    QMainWindow parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Lives on the stack after its parent, so it is destroyed first; the other order would have
    // the parent delete a child it did not allocate.
    QMessageBox sheet(&parent);
    sheet.setWindowModality(Qt::WindowModal);
    QPushButton* button = sheet.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    sheet.addButton(QStringLiteral("Other"), QMessageBox::ActionRole);
    int clicks = 0;
    // Unlike in EscapeAlert, the box keeps its own connection to the button, so the first click
    // may already close the sheet.
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto monitor = AlertEscape::clicks(button, &sheet);
    // Delivered straight to the parent's window, as the system does for a sheet.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers before it returns, so the count can be checked without processing events.
    QCoreApplication::sendEvent(parent.windowHandle(), &escape);
    EXPECT_EQ(clicks, 1);
    // Hidden explicitly, so the second Escape meets a hidden sheet whatever the click did, while
    // the monitor is still alive.
    sheet.hide();
    QCoreApplication::sendEvent(parent.windowHandle(), &escape);
    EXPECT_EQ(clicks, 1); // a hidden alert answers nothing
}

TEST(StatusMessageClearingTest, WhichEventsClearTheMessage)
{
    using StatusMessageClearing::EventFacts;
    // The facts are filled in by position: key or click, catalog, key window, Command with the key
    // left of 1, application active, seconds since activation. Five of them are bools, so swapping
    // two fields of EventFacts would still compile and silently change what the rows mean. The
    // rows show that a key needs a catalog but neither the key window nor a pause, while a click
    // needs all three. The pause limit is inclusive: 0.6 clears, 0.59 does not.
    const struct {
        const char* name;
        EventFacts facts;
        bool clears;
    } cases[] = {
        { "key in a catalog window", { true, true, true, false, true, 5 }, true },
        { "key in a background catalog window", { true, true, false, false, false, 0 }, true },
        { "Command with the key left of 1", { true, true, true, true, true, 5 }, false },
        { "key without a catalog", { true, false, true, false, true, 5 }, false },
        { "click in the key window after the pause", { false, true, true, false, true, 0.6 }, true },
        { "click within 0.6 s of activation", { false, true, true, false, true, 0.59 }, false },
        { "click while inactive", { false, true, true, false, false, 10 }, false },
        { "click in another window", { false, true, false, false, true, 10 }, false },
        { "click without a catalog", { false, false, true, false, true, 10 }, false },
    };
    // The row's name is printed with a failure, since the loop reports the same source line for
    // each row.
    for (const auto& c : cases)
        EXPECT_EQ(StatusMessageClearing::clears(c.facts), c.clears) << c.name;
}

TEST(StatusMessageClearingTest, InstallsOnce)
{
    StatusMessageClearing::install();
    EXPECT_TRUE(StatusMessageClearing::isInstalled());
    // A repeated install has to be accepted and leave the installed state as it was.
    StatusMessageClearing::install();
    EXPECT_TRUE(StatusMessageClearing::isInstalled());
}

TEST(ClickToFocusTest, FirstClickOnABackgroundWindowOnlyFocusesIt)
{
    using namespace ClickToFocus;
    // The rules identify a window by its address alone, so the addresses of two ints serve as two
    // different windows.
    int a = 0, b = 0;
    State state;
    Click down;
    down.window = &a;
    down.otherWindowKeyOrInactive = true;
    // The decision comes in two steps: handle() says to focus first, then the caller reports
    // through focused() whether the window really became key. Only a true report starts the
    // swallowing of the rest of this click.
    ASSERT_EQ(handle(state, down), Decision::focusFirst);
    EXPECT_TRUE(focused(state, down, true));

    // Carries no window: drags and releases are judged by the swallowing state that the press left
    // behind.
    Click drag { Phase::dragged };
    EXPECT_EQ(handle(state, drag), Decision::swallow);
    // Swallowing waits for the release of the button that was pressed. A right release in between
    // passes and does not end it, which the swallowed left release below confirms.
    Click otherUp { Phase::up, Button::right };
    EXPECT_EQ(handle(state, otherUp), Decision::pass);
    Click up { Phase::up, Button::left };
    // The matching release is itself swallowed and ends the state, so the same drag that was
    // swallowed before now passes.
    EXPECT_EQ(handle(state, up), Decision::swallow);
    EXPECT_EQ(handle(state, drag), Decision::pass);

    // Right after, the same window again: acts normally.
    EXPECT_EQ(handle(state, down), Decision::pass);
    // The pass also forgets the window, so the exemption is used up by one click.
    EXPECT_EQ(state.lastSwallowedWindow, nullptr);

    // A window that did not become key lets the click through.
    Click other = down;
    other.window = &b;
    // Window b is not the one remembered, so the rule starts afresh with focusFirst.
    ASSERT_EQ(handle(state, other), Decision::focusFirst);
    EXPECT_FALSE(focused(state, other, false));
    // With no swallowing begun, the drag and release that follow reach the window together with
    // the press.
    EXPECT_FALSE(state.swallowingUntilUp.has_value());
}

TEST(ClickToFocusTest, ClicksThatAlwaysActNormally)
{
    using namespace ClickToFocus;
    int w = 0;
    // Holds the same facts as the press that got focusFirst in the test above; each case below
    // changes one of them.
    Click base;
    base.window = &w;
    base.otherWindowKeyOrInactive = true;
    const struct {
        const char* name;
        std::function<void(Click&)> change;
    } cases[] = {
        { "no window", [](Click& c) { c.window = nullptr; } },
        { "window with a sheet", [](Click& c) { c.windowHasSheet = true; } },
        { "panel or sheet", [](Click& c) { c.isPanelOrSheet = true; } },
        { "modal window up", [](Click& c) { c.applicationHasModal = true; } },
        { "title bar or toolbar", [](Click& c) { c.inTitleOrToolbar = true; } },
        { "resizable edge", [](Click& c) { c.nearResizableEdge = true; } },
        { "already key", [](Click& c) { c.isKeyWindow = true; } },
        { "cannot become key", [](Click& c) { c.canBecomeKey = false; } },
        { "no other key window, application active", [](Click& c) { c.otherWindowKeyOrInactive = false; } },
    };
    for (const auto& c : cases) {
        State state;
        // Set beforehand so that the second check means something: on a fresh state the pointer
        // would be null anyway.
        state.lastSwallowedWindow = &w;
        Click click = base;
        c.change(click);
        EXPECT_EQ(handle(state, click), Decision::pass) << c.name;
        EXPECT_EQ(state.lastSwallowedWindow, nullptr) << c.name;
    }
}

// The alert on screen, if any.
QMessageBox* shownAlert()
{
    // A message box with a parent is still a window of its own, so sheets are in this list too.
    // The first visible one wins, which is why an earlier alert must be gone before the next is
    // looked for.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

TEST(InUseAlertTest, SheetWithThreeAnswers)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CatalogInUse::Marker marker { "M", "studio", "ana", "", 1, "S", QDateTime::currentDateTimeUtc(), {}, {} };

    // make() builds the alert without showing it, so wording and buttons can be read at rest. The
    // pointer is declared after the window and so deletes the alert first.
    std::unique_ptr<QMessageBox> alert(InUseAlert::make(&window, QString(), marker, false));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), QStringLiteral("This catalog is open on another computer: studio (ana)."));
    QStringList titles;
    for (QAbstractButton* button : alert->buttons())
        titles << button->text();
    EXPECT_EQ(titles, (QStringList { "Open Read-Only", "Open Anyway", "Close" }));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Open Read-Only"));

    // The numbers are written out instead of taken from InUseAlert, so a change of the values
    // themselves is noticed. They count up from 1000 in button order.
    const struct {
        const char* button;
        int response;
    } answers[] = { { "Open Read-Only", 1000 }, { "Open Anyway", 1001 }, { "Close", 1002 } };
    for (const auto& a : answers) {
        // Zero stands for no answer yet, which works because the real answers start at 1000. The
        // callback writes into this local, so each round waits for the answer before it ends.
        int response = 0;
        InUseAlert::show(&window, QStringLiteral("Trip"), marker, true, [&](int r) { response = r; });
        QMessageBox* shown = nullptr;
        // The predicate also stores the alert it finds, so shown is valid once the wait succeeds.
        ASSERT_TRUE(test::waitUntil([&] { return (shown = shownAlert()) != nullptr; }));
        EXPECT_EQ(shown->text(), QStringLiteral("\u201CTrip\u201D is open on this computer by ana."));
        for (QAbstractButton* button : shown->buttons())
            if (button->text() == QLatin1String(a.button))
                button->click();
        EXPECT_TRUE(test::waitUntil([&] { return response != 0; }));
        EXPECT_EQ(response, a.response) << a.button;
        // Deferred deletions are not carried out by ordinary event processing outside a running
        // loop, so they are delivered by name. The next round then starts without this round's
        // alert.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whether this process draws on one 1280×720 screen; else the running test
// is run again in a child process whose offscreen display has it.
bool onScreenOf1280x720(const test::TempFolder& folder)
{
    // Set only for the child process. It tells a child whose screen is still wrong from a first
    // run, so the test fails there instead of starting children without end.
    constexpr const char* kChild = "VT_TEST_SCREEN_1280X720";
    if (QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1280, 720))
        return true;
    if (qEnvironmentVariableIsSet(kChild)) {
        ADD_FAILURE() << "the offscreen display did not take the screen";
        return false;
    }
    // Equal logical and base DPI (96 / 96 = 1) and a dpr of 1 leave the display unscaled, so the
    // sizes compared by the tests are those of a plain 1280×720 screen.
    const QJsonObject screen { { "name", "screen" }, { "x", 0 }, { "y", 0 }, { "width", 1280 },
        { "height", 720 }, { "logicalDpi", 96 }, { "logicalBaseDpi", 96 }, { "dpr", 1 } };
    EXPECT_TRUE(folder.write(QStringLiteral("screen.json"),
        QJsonDocument(QJsonObject { { "screens", QJsonArray { screen } } }).toJson()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt chooses its platform plugin when the application object is made, so a running process
    // cannot switch to this screen. That is why a second process is needed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=") + folder.file(QStringLiteral("screen.json")));
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    // A failing child fails this test as well. The result is still false, because the body has
    // been run there and must not run again here; the caller's folder keeps the configuration file
    // meanwhile.
    EXPECT_TRUE(test::runCurrentTestIn(env, "on a 1280x720 screen"));
    return false;
}

// A marker that anyone who can write into a shared package could leave: its
// names are cut, the question stays on screen with its buttons, and Escape
// answers Close.
TEST(InUseAlertTest, AMarkerWithAHugeComputerNameStillGivesAQuestionOnScreen)
{
    test::TempFolder folder;
    if (!onScreenOf1280x720(folder))
        return;
    AppWiring::installServices();
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The computer's name of the report, and a full name of words, which would wrap into lines without end.
    const CatalogInUse::Marker marker { "M", QString(60000, QLatin1Char('X')), "ana",
        QStringLiteral("Ana ").repeated(15000) + QStringLiteral("\n\u202Eevil"), 1, "S",
        QDateTime::currentDateTimeUtc(), {}, {} };
    // Both wordings are needed because they quote different parts of the marker: the one for
    // another computer names the computer and the user, the one for this computer only the user.
    for (const bool sameMachine : { false, true }) {
        SCOPED_TRACE(sameMachine ? "this computer" : "another computer");
        int response = 0;
        InUseAlert::show(&window, QStringLiteral("Trip"), marker, sameMachine, [&](int r) { response = r; });
        QMessageBox* shown = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (shown = shownAlert()) != nullptr; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        // The names in the marker are about 60000 characters each (15000 times the four of "Ana
        // "), so a text under 300 proves that they were cut.
        EXPECT_LT(shown->text().size(), 300);
        EXPECT_FALSE(shown->text().contains(QLatin1Char('\n')));
        // U+202E reverses the direction of the text after it, so left in a name it could change
        // how the rest of the question reads.
        EXPECT_FALSE(shown->text().contains(QChar(0x202E)));
        const QRect screen = shown->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(shown->geometry())) << shown->geometry().height();
        // A button's position is relative to its parent, so it is mapped to screen coordinates
        // before the comparison. A box that fits could still have a button laid out beyond its
        // edge.
        for (QAbstractButton* button : shown->buttons())
            EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                << button->text().toStdString();
        QTest::keyClick(shown, Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return response != 0; }));
        EXPECT_EQ(response, int(InUseAlert::close));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Any alert with a text longer than its screen holds is cut to fit, marked up
// text aside.
TEST(AlertFitTest, AlertsTooTallForTheirScreenAreCutToFit)
{
    test::TempFolder folder;
    if (!onScreenOf1280x720(folder))
        return;
    AppWiring::installServices();
    // 9 characters plus 240 times 25 make 6009, with spaces that allow the text to wrap into many
    // lines.
    const QString path
        = QStringLiteral("/media/a/") + QStringLiteral("Summer trip to the coast/").repeated(240);
    struct Case {
        const char* why;
        QString text;
        QString informative;
    };
    // The cases put the excess in the text, in the informative text and in both. The 2000 line
    // breaks show that lines count as well: few characters, yet far taller than the screen.
    const QList<Case> cases = {
        { "a long text", path, QStringLiteral("short") },
        { "a long informative text", QStringLiteral("short"), path },
        { "many lines", QString(2000, QLatin1Char('\n')), QString() },
        { "both long", path, path },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantorelle"), c.text, QMessageBox::Ok);
        box.setInformativeText(c.informative);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QRect screen = box.screen()->availableGeometry();
        // Measured with the window frame, which takes up screen height as well.
        EXPECT_LE(box.frameGeometry().height(), screen.height());
        EXPECT_TRUE(screen.contains(
            QRect(box.buttons().first()->mapToGlobal(QPoint(0, 0)), box.buttons().first()->size())));
        // The main text is either untouched, as "short" is when only the informative text is too
        // long, or ends in an ellipsis where it was cut.
        EXPECT_TRUE(box.text() == c.text || box.text().endsWith(QChar(0x2026)));
    }
    // What fits is shown whole.
    QMessageBox fits(QMessageBox::Warning, QStringLiteral("Vantorelle"), QStringLiteral("A short question?"),
        QMessageBox::Ok);
    fits.setInformativeText(QString(300, QLatin1Char('i')));
    fits.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fits));
    // Exact equality rules out an added ellipsis too, for the main text here and for the 300
    // letters below.
    EXPECT_EQ(fits.text(), QStringLiteral("A short question?"));
    EXPECT_EQ(fits.informativeText(), QString(300, QLatin1Char('i')));
}

} // namespace
} // namespace vt
