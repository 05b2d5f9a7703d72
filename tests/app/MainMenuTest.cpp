/*
 * Builds the real main menu on a command router and checks it from its texts and shortcuts through
 * to the commands that arrive. Menus are first flattened to strings and compared with full lists.
 * Key handling is then tested in isolation, against a context whose answers each case sets, and
 * afterwards with key events sent to a shown window. In the window tests a command goes from the
 * menu through the router to a fake responder, which records it. Enabled state, titles and
 * visibility are checked after an explicit validate call, since they depend on who answers at that
 * moment.
 */
#include "app/ui/MainMenu.h"
#include "app/ApplicationMenuRules.h"
#include "app/KeyEquivalents.h"
#include "app/ui/ApplicationCommands.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"
#include "platform/ui/CommandRouter.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Gives text, action name and shortcut parted by bars, as in "Undo|undoLastAction:|Ctrl+Z". An
// item without a shortcut loses the last part, but one without an action keeps its bar, as in "Up
// to 4 details.|".
QString describe(const QAction* item)
{
    QString line = item->text() + QLatin1Char('|') + item->property("vtAction").toString();
    // PortableText is the form that does not change with language or platform, so the expected
    // lists can spell keys as "Ctrl+Z".
    if (!item->shortcut().isEmpty())
        line += QLatin1Char('|') + item->shortcut().toString(QKeySequence::PortableText);
    return line;
}

// A submenu appears as its title and " >" only; its contents need a call of their own.
QStringList describeMenu(const QMenu* menu)
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            lines << QStringLiteral("-");
        else if (action->menu())
            lines << action->text() + QStringLiteral(" >");
        else
            lines << describe(action);
    }
    return lines;
}

TEST(MainMenuTest, MenusItemsKeysAndTitles)
{
    // Declared first, so it is destroyed after the commands and the menu bar that were built on
    // it.
    CommandRouter router;
    ApplicationCommands application { router };
    const auto bar = MainMenu::build(router);
    QStringList titles;
    for (const QMenu* menu : bar->menus())
        titles << menu->title();
    EXPECT_EQ(
        titles, (QStringList { "Vantorelle", "File", "Edit", "Find", "View", "Action", "Window", "Help" }));

    // One list for each top-level menu, in the order of the titles above. Separators count as
    // entries, so moving one fails the test as a renamed item would.
    const QList<QStringList> expected {
        { "About Vantorelle|showAboutPanel:", "Check for Updates…|checkForUpdates:", "-",
            "Settings…|showPreferences:|Ctrl+,", "-", "Services >", "-", "Hide Vantorelle|hide:|Ctrl+H",
            "Hide Others|hideOtherApplications:|Ctrl+Alt+H", "Show All|unhideAllApplications:", "-",
            "Quit Vantorelle|quit:|Ctrl+Q" },
        { "New|newDocument:|Ctrl+N", "Open…|openDocument:|Ctrl+O", "-", "Close|performClose:|Ctrl+W",
            "Close All|closeAllCatalogs:|Ctrl+Alt+W", "Save|saveDocument:|Ctrl+S",
            "Save As…|saveDocumentAs:|Ctrl+Shift+S", "Show Catalog Backups|showCatalogBackups:", "-",
            "Choose Folder…|chooseFolder:|Ctrl+Shift+O",
            "Finish Adding…|finishAdding:", "Files Not Yet Added…|showFilesNotYetAdded:", "-",
            "Show in File Manager|revealSelectedInFileManager:|Ctrl+Shift+R" },
        { "Undo|undoLastAction:|Ctrl+Z", "Redo|redoLastAction:|Ctrl+Shift+Z", "-", "Cut|cut:|Ctrl+X",
            "Copy|copy:|Ctrl+C", "Paste|paste:|Ctrl+V", "Select All|selectAll:|Ctrl+A",
            "Deselect All|deselectAllItems:|Ctrl+Alt+A", "-",
            "Remove Selected|removeFromGrid:", "Move to Trash|moveToTrash:|Ctrl+Backspace" },
        { "Find…|showFind:|Ctrl+F", "Hide Find Bar|hideFind:|Ctrl+Alt+F", "-",
            "Locate Missing…|relocateSelected:", "-", "Show Everything|showAllItems:|Ctrl+E",
            "Show Hidden|showHiddenItems:|Ctrl+Alt+E", "Show Selected|showSelectedItems:|Ctrl+Shift+E",
            "Hide Selected|hideSelectedItems:|Ctrl+Alt+Shift+E" },
        { "Grid View|showGridView:|Ctrl+1", "List View|showListView:|Ctrl+2",
            "Media View|showMediaView:|Ctrl+3", "-",
            "Play on All Screens|playSlideshowOnAllScreens:|Ctrl+Alt+P",
            "Slideshow Settings…|toggleSlideshowPreferences:", "-", "Show Map|toggleMapWindow:|Ctrl+L",
            "Map Style >", "Map Loupe|toggleMapLoupe:", "Reset Loupe Size and Position|resetLoupePosition:",
            "Loupe Zoom Panel|toggleLoupeZoomPanel:", "Collapse Loupe Zoom Panel|toggleLoupePanelCollapsed:",
            "Move Loupe Zoom Panel to Default Position|resetLoupePanelPosition:", "-", "Zoom >",
            "Tile Details >", "Tile Text Size >", "-", "Rotate 90° Clockwise|rotateClockwise:|Ctrl+]",
            "Rotate 90° Counterclockwise|rotateCounterClockwise:|Ctrl+[", "-",
            "Move to Top|moveSelectionToTop:|Ctrl+Up", "Move to Bottom|moveSelectionToBottom:|Ctrl+Down", "-",
            "Sort >", "-", "Sort Again|sortAgain:|Ctrl+Alt+;", "Invert Sort Order|invertSortOrder:|Ctrl+;",
            "-", "Enter Full Screen|toggleFullScreen:|F11" },
        { "Rating >", "-", "Embed Annotations|embedLabelsToFiles:|Ctrl+Shift+B",
            "Rebuild Item|rebuildItem:|Ctrl+B", "Read Changes from Files|readChangesFromFiles:", "-",
            "Play / Pause Video|togglePlaySelectedVideo:|Ctrl+Return",
            "Play Video on Select|togglePlayVideoOnSelect:" },
        { "Minimize|performMiniaturize:|Ctrl+M", "Zoom|performZoom:", "-",
            "Files That Cannot Be Added|showFilesNotAdded:", "-", "Bring All to Front|arrangeInFront:" },
        { "Vantorelle Help|showUserGuide:", "File Status Legend|showFileStatusLegend:" },
    };
    // The loop indexes both lists, so unequal sizes must end the test here.
    ASSERT_EQ(bar->menus().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(describeMenu(bar->menus()[i]), expected[i]) << titles[i].toStdString();
}

// Looks at the direct entries of one menu, not deeper, and compares the title exactly. Returns
// null when no entry fits.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

TEST(MainMenuTest, Submenus)
{
    CommandRouter router;
    ApplicationCommands application { router };
    const auto bar = MainMenu::build(router);
    // Menus are taken by position in the title order: 4 is View, and 5, used further down, is
    // Action.
    QMenu* view = bar->menus()[4];
    EXPECT_EQ(describeMenu(submenu(view, "Zoom")),
        (QStringList { "Zoom In|zoomInThumbnails:|Ctrl++", "Zoom Out|zoomOutThumbnails:|Ctrl+-",
            "Default Size|zoomDefaultThumbnails:|Ctrl+0" }));
    EXPECT_EQ(describeMenu(submenu(view, "Map Style")),
        (QStringList { "Standard (Light)|setMapStyle:", "Standard (Dark)|setMapStyle:",
            "Satellite|setMapStyle:", "Hybrid|setMapStyle:" }));
    // The four styles share the action setMapStyle:, so the item's data is what tells the receiver
    // which one was chosen.
    EXPECT_EQ(submenu(view, "Map Style")->actions()[2]->data(), QVariant(QStringLiteral("satellite")));
    EXPECT_EQ(describeMenu(submenu(view, "Tile Text Size")),
        (QStringList { "Small|setTileTextSize:", "Medium|setTileTextSize:", "Large|setTileTextSize:",
            "Extra Large|setTileTextSize:" }));
    EXPECT_EQ(submenu(view, "Tile Text Size")->actions()[3]->data(), QVariant(QStringLiteral("extraLarge")));

    const QMenu* details = submenu(view, "Tile Details");
    const QStringList detailLines = describeMenu(details);
    EXPECT_EQ(detailLines,
        (QStringList { "File Name|toggleTileDetail:", "Rating|toggleTileDetail:",
            "Capture Date|toggleTileDetail:", "Title|toggleTileDetail:", "Description|toggleTileDetail:",
            "People|toggleTileDetail:", "Camera|toggleTileDetail:", "Dimensions|toggleTileDetail:",
            "Duration|toggleTileDetail:", "File Type|toggleTileDetail:", "File Size|toggleTileDetail:", "-",
            "Location Badge|toggleTileDetail:", "Clock Badge|toggleClockBadge:",
            "Catalog Only Badge|toggleCatalogOnlyIcon:", "Up to 4 details.|" }));
    // The separator takes up index 11, so Location Badge is at 12. The data is not worked out from
    // the position: 65536 is 2 to the 16th, while File Size at index 10 holds 1024.
    EXPECT_EQ(details->actions()[12]->data().toLongLong(), 65536);
    EXPECT_EQ(details->actions()[10]->data().toLongLong(), 1024);
    // This line has no action name, so code that needs to find it goes by the tag.
    EXPECT_EQ(details->actions().last()->property("vtTag").toInt(), 74001);

    const QMenu* rating = submenu(bar->menus()[5], "Rating");
    EXPECT_EQ(describeMenu(rating),
        (QStringList { "★|setRatingFromMenu:|Alt+1", "★★|setRatingFromMenu:|Alt+2",
            "★★★|setRatingFromMenu:|Alt+3", "★★★★|setRatingFromMenu:|Alt+4", "★★★★★|setRatingFromMenu:|Alt+5",
            "-", "No Rating|setRatingFromMenu:|Alt+0" }));
    // The tag carries the number of stars: index 4 is the five-star item. Index 5 is the
    // separator, which puts No Rating at 6 with tag 0.
    EXPECT_EQ(rating->actions()[4]->property("vtTag").toInt(), 5);
    EXPECT_EQ(rating->actions()[6]->property("vtTag").toInt(), 0);

    // The sort menu is filled from the column layout, every item sorting by its column key.
    const QMenu* sort = submenu(view, "Sort");
    ASSERT_NE(sort, nullptr);
    // Counts the sort items, since a loop that met none would check nothing and still pass.
    int fields = 0;
    for (const QAction* item : bar->items()) {
        if (item->property("vtAction").toString() == QLatin1String("sortByField:")) {
            ++fields;
            EXPECT_FALSE(item->data().toString().isEmpty());
            EXPECT_TRUE(item->shortcut().isEmpty());
        }
    }
    EXPECT_GT(fields, 0);

    // "Close All" replaces "Close" while Option is held.
    QAction* close = bar->item("performClose:");
    QAction* closeAll = bar->item("closeAllCatalogs:");
    EXPECT_TRUE(close->isVisible());
    EXPECT_FALSE(closeAll->isVisible());
    // Called directly in place of a held modifier key. The two items must swap, so that one of the
    // pair is on show in either state.
    bar->showAlternates(true);
    EXPECT_FALSE(close->isVisible());
    EXPECT_TRUE(closeAll->isVisible());
    bar->showAlternates(false);
    EXPECT_TRUE(close->isVisible());
}

// A responder that answers a fixed set of actions and records what it is sent.
class FakeResponder : public CommandResponder {
public:
    explicit FakeResponder(QStringList actions, bool enabled = true)
        : m_actions(std::move(actions))
        , m_enabled(enabled)
    {
    }
    // Compares the whole name, including the final colon.
    bool answers(const QString& action) const override { return m_actions.contains(action); }
    // The item comes by reference, so setting hidden here reaches the caller, while the return
    // value separately says whether the item is enabled. That value is the same for every item.
    bool validateMenuItem(MenuItemState& item) override
    {
        if (item.tag == ZoomKeyMainMenu::upToFourDetailsTag)
            item.hidden = !fourLines;
        return m_enabled;
    }
    // Stores a copy of the item, so a test can still read its tag after the call has ended.
    void perform(const MenuItemState& item) override { performed << item; }

    QList<MenuItemState> performed;
    bool fourLines = false;

private:
    QStringList m_actions;
    bool m_enabled;
};

// The slideshow title follows the panel flag alone and stays enabled without a catalog window,
// whereas the map item needs a window: noCatalogWindow gives a disabled "Show Map".
TEST(ApplicationMenuRulesTest, SlideshowAndMapTitles)
{
    using ApplicationMenuRules::MapState;
    const struct {
        const char* action;
        bool panel;
        MapState map;
        const char* title;
        bool enabled;
    } cases[] = {
        { "toggleSlideshowPreferences:", true, MapState::noCatalogWindow, "Close Slideshow Settings", true },
        { "toggleSlideshowPreferences:", false, MapState::shown, "Slideshow Settings…", true },
        { "toggleMapWindow:", false, MapState::noCatalogWindow, "Show Map", false },
        { "toggleMapWindow:", false, MapState::hidden, "Show Map", true },
        { "toggleMapWindow:", false, MapState::shown, "Hide Map", true },
        { "showCatalogBackups:", false, MapState::noCatalogWindow, "Show Catalog Backups", true },
    };
    for (const auto& c : cases) {
        // Items start with the title "x", so a rule that fails to set the title is caught. Show
        // Catalog Backups starts with its real title, because the rules are expected to leave that
        // one as it is.
        MenuItemState item { c.action,
            c.action == QLatin1String("showCatalogBackups:") ? "Show Catalog Backups" : "x" };
        EXPECT_EQ(ApplicationMenuRules::validate(item, { c.panel, c.map }), c.enabled) << c.action;
        EXPECT_EQ(item.title, QString::fromUtf8(c.title)) << c.action;
    }
}

// A key decision context whose answers the test sets.
struct FakeKeyContext : KeyEquivalents::Context {
    // The defaults describe a catalog window with the focus outside any text and every request
    // succeeding. A case therefore changes only the answer it is about.
    bool catalogWindow = true;
    bool steps = true;
    bool canMove = true;
    bool canRate = true;
    bool textView = false;
    bool mediaView = false;
    bool zoomTaken = true;
    QStringList sent;
    // Zero means no step was asked for, as the steps seen here are 1 or -1.
    int stepped = 0;

    bool keyWindowIsCatalogWindow() const override { return catalogWindow; }
    // Notes the step before answering, so an attempt is visible even when steps is false.
    bool stepView(int by) override
    {
        stepped = by;
        return steps;
    }
    bool canMoveSelection(bool) const override { return canMove; }
    bool canRateFromKeys() const override { return canRate; }
    bool firstResponderIsTextView() const override { return textView; }
    void sendToFirstResponder(const QString& action) override { sent << action; }
    bool currentCatalogShowsMediaView() const override { return mediaView; }
    // The action is recorded even when zoomTaken is false: it was sent, but nobody took it.
    bool sendZoomIn() override
    {
        sent << QStringLiteral("zoomInThumbnails:");
        return zoomTaken;
    }
};

// Three results are told apart. With handled, the decision has already done the work; with
// notHandled, the key is left to the window and its focused widget; with normalMatching, the
// search through the menu shortcuts goes on.
TEST(KeyEquivalentsTest, DecisionsBeforeTheUsualMatching)
{
    using KeyEquivalents::Outcome;
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    const auto shift = Qt::ShiftModifier;
    // Many cases come in pairs that differ in one point. Ctrl+Backspace is left to a text view
    // while typing but goes on to the menu in the grid, and adding Alt or Shift sends it to the
    // menu even while typing. The keypad flag does not stop the Alt+digit rule, yet it does stop
    // Ctrl+= from zooming.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        std::function<void(FakeKeyContext&)> setup;
        Outcome outcome;
        // What must have been sent during the decision itself. While typing, Ctrl+Z sends undo:,
        // not the catalog's undoLastAction:. An empty list also matters: Ctrl+= in the media view
        // must not try the zoom at all.
        QStringList sent;
    } cases[] = {
        { "Ctrl+Z while typing undoes the typing", Qt::Key_Z, ctrl, [](auto& c) { c.textView = true; },
            Outcome::handled, { "undo:" } },
        { "Ctrl+Shift+Z while typing redoes it", Qt::Key_Z, ctrl | shift, [](auto& c) { c.textView = true; },
            Outcome::handled, { "redo:" } },
        { "Ctrl+Z in the grid runs Undo", Qt::Key_Z, ctrl, [](auto&) {}, Outcome::normalMatching, {} },
        { "Alt+Right steps the view", Qt::Key_Right, alt, [](auto&) {}, Outcome::handled, {} },
        { "Alt+Right that cannot step is left to the window", Qt::Key_Right, alt,
            [](auto& c) { c.steps = false; }, Outcome::notHandled, {} },
        { "Alt+Left without a catalog window", Qt::Key_Left, alt, [](auto& c) { c.catalogWindow = false; },
            Outcome::notHandled, {} },
        { "Ctrl+Up at the top reaches the grid", Qt::Key_Up, ctrl, [](auto& c) { c.canMove = false; },
            Outcome::notHandled, {} },
        { "Ctrl+Down that can move", Qt::Key_Down, ctrl, [](auto&) {}, Outcome::normalMatching, {} },
        { "Ctrl+Shift+Up is not an arrow rule", Qt::Key_Up, ctrl | shift, [](auto& c) { c.canMove = false; },
            Outcome::normalMatching, {} },
        { "Alt+3 with a selection", Qt::Key_3, alt, [](auto&) {}, Outcome::normalMatching, {} },
        { "Alt+3 in the find field", Qt::Key_3, alt, [](auto& c) { c.canRate = false; }, Outcome::notHandled,
            {} },
        { "Alt+keypad 5", Qt::Key_5, alt | Qt::KeypadModifier, [](auto& c) { c.canRate = false; },
            Outcome::notHandled, {} },
        { "Alt+7 passes the rating rule", Qt::Key_7, alt, [](auto& c) { c.canRate = false; },
            Outcome::normalMatching, {} },
        { "Ctrl+= zooms in", Qt::Key_Equal, ctrl, [](auto&) {}, Outcome::handled, { "zoomInThumbnails:" } },
        { "Ctrl+= in the media view", Qt::Key_Equal, ctrl, [](auto& c) { c.mediaView = true; },
            Outcome::normalMatching, {} },
        { "Ctrl+= nobody takes", Qt::Key_Equal, ctrl, [](auto& c) { c.zoomTaken = false; },
            Outcome::normalMatching, { "zoomInThumbnails:" } },
        { "Ctrl+keypad =", Qt::Key_Equal, ctrl | Qt::KeypadModifier, [](auto&) {}, Outcome::normalMatching,
            {} },
        { "Ctrl+Backspace while typing deletes a word", Qt::Key_Backspace, ctrl,
            [](auto& c) { c.textView = true; }, Outcome::notHandled, {} },
        { "Ctrl+Delete while typing", Qt::Key_Delete, ctrl, [](auto& c) { c.textView = true; },
            Outcome::notHandled, {} },
        { "Ctrl+Shift+Left while typing selects a word", Qt::Key_Left, ctrl | shift,
            [](auto& c) { c.textView = true; }, Outcome::notHandled, {} },
        { "Ctrl+End while typing", Qt::Key_End, ctrl, [](auto& c) { c.textView = true; }, Outcome::notHandled,
            {} },
        { "Ctrl+Backspace in the grid is Move to Trash", Qt::Key_Backspace, ctrl, [](auto&) {},
            Outcome::normalMatching, {} },
        { "Ctrl+Alt+Backspace while typing is no editing key", Qt::Key_Backspace, ctrl | alt,
            [](auto& c) { c.textView = true; }, Outcome::normalMatching, {} },
        { "Ctrl+Shift+Backspace while typing is no editing key", Qt::Key_Backspace, ctrl | shift,
            [](auto& c) { c.textView = true; }, Outcome::normalMatching, {} },
    };
    for (const auto& c : cases) {
        // A new context for each case, so neither settings nor recorded actions carry over.
        FakeKeyContext context;
        c.setup(context);
        EXPECT_EQ(KeyEquivalents::decide({ c.key, c.mods }, context), c.outcome) << c.name;
        EXPECT_EQ(context.sent, c.sent) << c.name;
    }

    FakeKeyContext context;
    // Left steps backwards. Stepping adds nothing to sent, so the same context can serve the Caps
    // Lock check below.
    KeyEquivalents::decide({ Qt::Key_Left, alt }, context);
    EXPECT_EQ(context.stepped, -1);
    // Caps Lock keeps Ctrl+= from becoming Zoom In by this rule.
    EXPECT_EQ(KeyEquivalents::decide({ Qt::Key_Equal, ctrl, true }, context), Outcome::normalMatching);
    EXPECT_TRUE(context.sent.isEmpty());
}

TEST(KeyEquivalentsTest, MatchingKeysAgainstItems)
{
    using KeyEquivalents::matches;
    EXPECT_TRUE(matches(QKeySequence(Qt::CTRL | Qt::Key_S), { Qt::Key_S, Qt::ControlModifier }));
    // An extra Shift spoils the match for a letter, as Ctrl+Shift+S is a shortcut of its own. For
    // plus it is accepted below, because many keyboards need Shift to type that sign.
    EXPECT_FALSE(
        matches(QKeySequence(Qt::CTRL | Qt::Key_S), { Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier }));
    EXPECT_TRUE(matches(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        { Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier }));
    // "+" typed with Shift matches Ctrl++.
    EXPECT_TRUE(matches(
        QKeySequence(Qt::CTRL | Qt::Key_Plus), { Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier }));
    // The keypad flag is ignored when comparing, so digits and signs match from either part of the
    // keyboard.
    EXPECT_TRUE(matches(
        QKeySequence(Qt::CTRL | Qt::Key_Plus), { Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier }));
    EXPECT_TRUE(
        matches(QKeySequence(Qt::ALT | Qt::Key_3), { Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier }));
    EXPECT_FALSE(matches(QKeySequence(Qt::ALT | Qt::Key_3), { Qt::Key_3, Qt::ControlModifier }));
    // An item without a shortcut has an empty sequence, which must not match a key.
    EXPECT_FALSE(matches(QKeySequence(), { Qt::Key_3, Qt::ControlModifier }));
}

// A catalog window as the shell sees one: it answers a few catalog commands.
class FakeCatalogWindow : public QMainWindow, public CatalogWindowRole {
public:
    // The action list decides which menu commands can reach this window. It leaves out
    // saveDocument:, for instance, which a later test expects to be disabled.
    FakeCatalogWindow()
        : commands({ "undoLastAction:", "showSelectedItems:", "setRatingFromMenu:", "zoomInThumbnails:",
            "closeAllCatalogs:", "copy:", "moveSelectionToTop:", "embedLabelsToFiles:" })
    {
        // The widgets get parents, so the window deletes them; the pointers kept in the members
        // only refer to them.
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        field = new QLineEdit(central);
        grid = new QWidget(central);
        grid->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(grid);
        setCentralWidget(central);
        // The Window menu test looks for this title.
        setWindowTitle(QStringLiteral("Trip"));
    }
    // Points at a member, so the result is valid only as long as the window.
    CommandResponder* windowCommands() override { return &commands; }
    ImageLibrary* catalogLibrary() override { return nullptr; }
    // Returning true reports the step as done, which ends the handling of Alt+Right.
    bool stepView(int by) override
    {
        steps << by;
        return true;
    }
    bool canMoveSelection(bool) const override { return canMove; }
    bool canRateFromKeys() const override { return true; }

    FakeResponder commands;
    QLineEdit* field = nullptr;
    QWidget* grid = nullptr;
    QList<int> steps;
    // False stands for a selection that is already at the end of its travel, whichever direction
    // is asked about.
    bool canMove = false;
};

// Sets up an active window with the menu attached, ready for key presses. Members are destroyed in
// reverse order, so the window goes first, while the bar, the commands and the router still exist.
struct ShownWindow {
    CommandRouter router;
    ApplicationCommands application { router };
    std::unique_ptr<ZoomKeyMainMenu> bar = MainMenu::build(router);
    FakeCatalogWindow window;

    ShownWindow()
    {
        bar->attach(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        // Activation comes through the event loop, so it has to be waited for. EXPECT is used
        // because the ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));
        // Focus starts on the grid, since in the text field the editing rules would take several
        // of the keys.
        window.grid->setFocus();
    }
    // Gives the action names in the order of arrival; tags have to be read from
    // window.commands.performed.
    QStringList performed() const
    {
        QStringList list;
        for (const MenuItemState& item : window.commands.performed)
            list << item.action;
        return list;
    }
    // Sends the key to the native window rather than to a widget, so shortcut handling and the
    // choice of the focused widget take their usual course. windowHandle() is null until that
    // window has been created, so show() must come first.
    void press(int key, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(window.windowHandle(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
};

TEST(MainMenuTest, KeysReachTheCatalogWindowThroughTheMenu)
{
    ShownWindow s;
    s.press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    s.press(Qt::Key_Z, Qt::ControlModifier);
    s.press(Qt::Key_3, Qt::AltModifier);
    s.press(Qt::Key_Equal, Qt::ControlModifier);
    s.press(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier); // the hidden alternate
    EXPECT_EQ(s.performed(),
        (QStringList { "showSelectedItems:", "undoLastAction:", "setRatingFromMenu:", "zoomInThumbnails:",
            "closeAllCatalogs:" }));
    // Index 2 is the Alt+3 press, and its tag 3 is the rating asked for.
    EXPECT_EQ(s.window.commands.performed[2].tag, 3);

    // Alt+Right goes straight to stepView and adds no entry to performed, which is why five
    // entries are still expected after the next key.
    s.press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(s.window.steps, QList<int> { 1 });

    // Ctrl+Up with the selection already at the top is not the menu's.
    s.press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(s.performed().size(), 5);
    // With room to move, the same key now belongs to the menu and arrives as a command.
    s.window.canMove = true;
    s.press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(s.performed().last(), QStringLiteral("moveSelectionToTop:"));
}

// Control-Command keys follow the desktop, which keeps the Meta key.
TEST(MainMenuTest, FullScreenIsF11AndEmbedTakesShift)
{
    ShownWindow s;
    s.press(Qt::Key_B, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(s.performed().isEmpty());
    // The list was empty before, so the single entry comes from this press.
    s.press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.performed(), QStringList { QStringLiteral("embedLabelsToFiles:") });

    s.press(Qt::Key_F11, Qt::NoModifier);
    // The change to full screen may take several turns of the event loop, so the state is waited
    // for in both directions.
    EXPECT_TRUE(test::waitUntil([&] { return s.window.isFullScreen(); }));
    s.press(Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(test::waitUntil([&] { return !s.window.isFullScreen(); }));
    s.press(Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(s.window.isFullScreen());
}

TEST(MainMenuTest, TextFieldsKeepTheirOwnEditingKeys)
{
    ShownWindow s;
    // The window behind the field answers undoLastAction: and copy:. An empty list therefore means
    // that the field kept the keys, not that nobody could have taken them.
    s.window.field->setFocus();
    QTest::keyClicks(s.window.field, QStringLiteral("abc"));
    // One press has to take back all three typed letters.
    s.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.window.field->text(), QString());
    EXPECT_TRUE(s.performed().isEmpty()); // not the catalog's Undo

    // setText also clears the selection, so the selected text found next comes from Ctrl+A.
    s.window.field->setText(QStringLiteral("hello"));
    s.press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(s.window.field->selectedText(), QStringLiteral("hello"));
    // The field answers Copy first; the catalog window does not get it.
    s.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(s.performed().isEmpty());
}

TEST(MainMenuTest, ValidationFollowsWhoAnswers)
{
    ShownWindow s;
    QMenu* file = s.bar->menus()[1];
    // Works out the state of the File items from whoever answers them now. Save stays disabled
    // because no responder here knows its action.
    s.bar->validate(file);
    EXPECT_FALSE(s.bar->item("newDocument:")->isEnabled()); // no document controller yet
    EXPECT_TRUE(s.bar->item("showCatalogBackups:")->isEnabled());
    EXPECT_TRUE(s.bar->item("performClose:")->isEnabled());
    EXPECT_FALSE(s.bar->item("saveDocument:")->isEnabled());

    // With a document controller in the chain New lights up.
    FakeResponder controller({ "newDocument:", "openDocument:" });
    s.router.setProvider(CommandRouter::Stage::documentController, [&] { return &controller; });
    // Validated again, because the earlier result was worked out without this controller.
    s.bar->validate(file);
    EXPECT_TRUE(s.bar->item("newDocument:")->isEnabled());
    s.bar->item("newDocument:")->trigger();
    // One trigger must arrive exactly once.
    ASSERT_EQ(controller.performed.size(), 1);

    // Show Map: the application answers it once the map windows register.
    QAction* showMap = s.bar->item("toggleMapWindow:");
    s.bar->validateItem(showMap);
    EXPECT_FALSE(showMap->isEnabled());
    bool mapShown = true;
    // An empty handler is enough: having one is what makes the application answer the action and
    // so enables the item.
    s.application.setHandler("toggleMapWindow:", [](const MenuItemState&) {});
    // The lambda reads mapShown by reference, so changing the variable changes the title at the
    // next validation.
    s.application.mapShownFor = [&](QWidget*) { return mapShown; };
    s.bar->validateItem(showMap);
    EXPECT_TRUE(showMap->isEnabled());
    EXPECT_EQ(showMap->text(), QStringLiteral("Hide Map"));
    mapShown = false;
    s.bar->validateItem(showMap);
    EXPECT_EQ(showMap->text(), QStringLiteral("Show Map"));

    // The information line shows only while the catalog window says so.
    QAction* info = nullptr;
    // The line sits in the Tile Details submenu, below View, so the search has to go through
    // nested children. It is picked by tag because it has no action name.
    for (QAction* a : s.bar->menus()[4]->findChildren<QAction*>())
        if (a->property("vtTag").toInt() == ZoomKeyMainMenu::upToFourDetailsTag)
            info = a;
    ASSERT_NE(info, nullptr);
    s.bar->validateItem(info);
    EXPECT_FALSE(info->isVisible());
    s.window.commands.fourLines = true;
    s.bar->validateItem(info);
    EXPECT_TRUE(info->isVisible());
    // The responder returns true for this item as for the others, yet the line must stay disabled:
    // it is there to be read, not chosen.
    EXPECT_FALSE(info->isEnabled());

    // Quit has a target of its own and is always there.
    s.bar->validate(s.bar->menus()[0]);
    EXPECT_TRUE(s.bar->item("quit:")->isEnabled());
    EXPECT_FALSE(s.bar->item("hideOtherApplications:")->isEnabled());
}

TEST(MainMenuTest, WithoutAWindowOnlyApplicationCommandsAnswer)
{
    CommandRouter router;
    ApplicationCommands application { router };
    const auto bar = MainMenu::build(router);
    for (QMenu* menu : bar->menus())
        bar->validate(menu);
    // A window may be active in the test process for other reasons, and it could then answer these
    // commands. The checks that need no window run only when there is none.
    if (QApplication::activeWindow() == nullptr) {
        EXPECT_FALSE(bar->item("performClose:")->isEnabled());
        EXPECT_FALSE(bar->item("toggleMapWindow:")->isEnabled());
        EXPECT_EQ(bar->item("toggleMapWindow:")->text(), QStringLiteral("Show Map"));
        EXPECT_FALSE(bar->item("showFind:")->isEnabled());
    }
    // The application answers these itself, so they hold with or without a window.
    EXPECT_TRUE(bar->item("arrangeInFront:")->isEnabled());
    EXPECT_TRUE(bar->item("quit:")->isEnabled());
}

TEST(MainMenuTest, QuitGoesToItsTarget)
{
    CommandRouter router;
    ApplicationCommands application { router };
    const auto bar = MainMenu::build(router);
    int quits = 0;
    // Set after the bar was built and still reached by the trigger. The handler only counts, so
    // the test process keeps running.
    application.setQuitHandler([&] { ++quits; });
    bar->item("quit:")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(MainMenuTest, WindowMenuListsTheOpenWindows)
{
    ShownWindow s;
    QMenu* windows = s.bar->windowsMenu();
    // The list is filled when the menu is about to open, so emitting the signal refreshes it
    // without showing a popup.
    Q_EMIT windows->aboutToShow();
    QStringList titles;
    // The property marks the entries that belong to the window list, including a separator, which
    // is skipped. A checked entry gets a star, so "Trip *" also proves that the active window is
    // the one ticked.
    for (const QAction* a : windows->actions())
        if (a->property("vtWindowItem").toBool() && !a->isSeparator())
            titles << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    EXPECT_TRUE(titles.contains(QStringLiteral("Trip *")));
    // Listing again does not pile entries up.
    Q_EMIT windows->aboutToShow();
    int count = 0;
    // Compares the plain item text; the star was added only to the strings collected above.
    for (const QAction* a : windows->actions())
        count += a->text() == QLatin1String("Trip");
    EXPECT_EQ(count, 1);
}

} // namespace
} // namespace vt
