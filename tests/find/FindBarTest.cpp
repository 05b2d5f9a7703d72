/*
 * Drives the find bar with real key presses and clicks in a shown window, and checks both the
 * widgets and the library they write to. Typing reaches the library and then the find run with a
 * delay, so tests wait for those results; the other way, they call refresh() to bring the
 * library's state into the bar. The count texts and the help sheet are tested without the fixture.
 */
#include "FindItems.h"

#include "find/FindCount.h"
#include "find/FindRun.h"
#include "find/FindWords.h"
#include "find/ui/FindBar.h"
#include "find/ui/FindCheatSheet.h"
#include "find/ui/FindHintLabel.h"
#include "find/ui/FindMatchCaseButton.h"
#include "find/ui/FindScopeControl.h"
#include "find/ui/FindSearchField.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"
#include "support/MenuButtonArrow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FindCountTest, CountTexts)
{
    // The grouping comma in "1,204" depends on the default locale. It is process-wide, so the test
    // sets the system's again at its end for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FindCount::text(false, 3, 10), QString());
    EXPECT_EQ(FindCount::text(true, 0, 10), FindWords::noItemsMatch());
    EXPECT_EQ(FindCount::text(true, 1, 1), QStringLiteral("1 of 1 item"));
    EXPECT_EQ(FindCount::text(true, 3, 1204), QStringLiteral("3 of 1,204 items"));
    QLocale::setDefault(QLocale::system());
}

struct BarFixture {
    BarFixture()
    {
        library.assets.set(
            { test::findItem(QStringLiteral("/p/lake.jpg")), test::findItem(QStringLiteral("/p/sea.jpg")) });
        FindServices services;
        // items is still null when this is set up and is assigned a few lines below, so the hook
        // must not run before the constructor has made it.
        services.returnToItemView = [this](QWidget*) {
            ++returned;
            items->setFocus();
        };
        auto* column = new QVBoxLayout(&window);
        bar = new FindBar(library, services, &window);
        items = new QWidget(&window);
        items->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(bar);
        column->addWidget(items);
        library.openFind();
        window.show();
        // A widget has the keyboard focus only in an active window; without this the waits for
        // hasFocus() would time out.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    FindSearchField* field() const { return bar->field(); }
    // Waits until the library holds the text and a result has been published. Only the first
    // condition names the text, so a test that needs the result for a particular text waits for
    // that too, as with the count label.
    bool settled(const QString& text)
    {
        return test::waitUntil([&] { return library.findText.get() == text && run.published() > 0; });
    }

    // The order matters: run is built on library, and members are destroyed in reverse, so the
    // window and the bar in it go while both still exist.
    ImageLibrary library;
    FindRun run { library };
    QWidget window;
    FindBar* bar = nullptr;
    QWidget* items = nullptr;
    int returned = 0;
};

TEST(FindBarTest, TheFieldTakesTheFocusAndTypingFinds)
{
    BarFixture f;
    ASSERT_TRUE(test::waitUntil([&] { return f.field()->hasFocus(); }));
    QTest::keyClicks(f.field(), QStringLiteral("lake"));
    ASSERT_TRUE(f.settled(QStringLiteral("lake")));
    ASSERT_TRUE(
        test::waitUntil([&] { return f.bar->countLabel()->text() == QStringLiteral("1 of 2 items"); }));
    // Find again while open: the whole text is selected again.
    f.field()->deselect();
    f.library.openFind();
    ASSERT_TRUE(test::waitUntil([&] { return f.field()->selectedText() == QStringLiteral("lake"); }));
    // Return does nothing.
    QTest::keyClick(f.field(), Qt::Key_Return);
    EXPECT_EQ(f.field()->text(), QStringLiteral("lake"));
    EXPECT_TRUE(f.field()->hasFocus());
}

TEST(FindBarTest, EscapeWalksBack)
{
    BarFixture f;
    ASSERT_TRUE(test::waitUntil([&] { return f.field()->hasFocus(); }));
    QTest::keyClicks(f.field(), QStringLiteral("sea"));
    f.bar->setHelpShown(true);
    ASSERT_TRUE(f.bar->helpShown());
    // Each Escape undoes one step: the first closes the help and keeps the text, the second
    // empties the field and keeps the bar open, the third closes the bar and hands the focus back.
    QTest::keyClick(f.field(), Qt::Key_Escape);
    EXPECT_FALSE(f.bar->helpShown());
    EXPECT_EQ(f.field()->text(), QStringLiteral("sea"));
    QTest::keyClick(f.field(), Qt::Key_Escape);
    EXPECT_TRUE(f.field()->text().isEmpty());
    EXPECT_TRUE(f.library.findText->isEmpty());
    EXPECT_TRUE(f.library.findOpen.get());
    // The focus goes back to the items only when the bar closes, not when the text is cleared.
    EXPECT_EQ(f.returned, 0);
    QTest::keyClick(f.field(), Qt::Key_Escape);
    EXPECT_FALSE(f.library.findOpen.get());
    EXPECT_EQ(f.returned, 1);
    EXPECT_TRUE(f.items->hasFocus());
}

TEST(FindBarTest, TheLibraryNeverOverwritesWhatIsBeingTyped)
{
    BarFixture f;
    ASSERT_TRUE(test::waitUntil([&] { return f.field()->hasFocus(); }));
    QTest::keyClicks(f.field(), QStringLiteral("la"));
    // Another text arrives in the library while the field has the focus; refresh() must leave the
    // typed letters alone.
    f.library.findText.set(QStringLiteral("elsewhere"));
    f.bar->refresh();
    EXPECT_EQ(f.field()->text(), QStringLiteral("la"));
    // Show All empties the field even while it is being typed in.
    LibraryFilter::showAll(f.library);
    f.bar->refresh();
    EXPECT_TRUE(f.field()->text().isEmpty());
    EXPECT_TRUE(f.library.findText->isEmpty());
}

TEST(FindBarTest, ControlsShowAndSetTheLibrarysChoices)
{
    BarFixture f;
    ASSERT_TRUE(test::waitUntil([&] { return f.field()->hasFocus(); }));
    f.library.findScope.set(ImageLibrary::FindScope::wholeCatalog);
    f.bar->refresh();
    EXPECT_TRUE(f.bar->scope()->segment(1)->isChecked());
    EXPECT_FALSE(f.bar->scope()->segment(0)->isChecked());
    // Now the other direction: a click on a control writes to the library.
    QTest::mouseClick(f.bar->scope()->segment(0), Qt::LeftButton);
    EXPECT_EQ(f.library.findScope.get(), ImageLibrary::FindScope::shown);
    QTest::mouseClick(f.bar->matchCase(), Qt::LeftButton);
    EXPECT_TRUE(f.library.findMatchCase.get());
    EXPECT_TRUE(f.field()->hasFocus()); // clicks leave the focus in the field
    EXPECT_EQ(f.bar->matchCase()->toolTip(), FindWords::matchCase());
    EXPECT_EQ(f.bar->searchIn()->text(), QStringLiteral("Search in: All Fields"));
    QList<QAction*> choices;
    // Only the checkable actions are choices; separators or other entries would shift the indexes
    // used below.
    for (QAction* action : f.bar->searchIn()->menu()->actions())
        if (action->isCheckable())
            choices << action;
    ASSERT_EQ(choices.size(), 10);
    choices[3]->trigger();
    EXPECT_EQ(f.library.findSearchIn.get(), FindSearchIn::title);
    // The trigger changed the library; the button's title and the check mark are compared after
    // the bar has read it back.
    f.bar->refresh();
    EXPECT_EQ(f.bar->searchIn()->text(), QStringLiteral("Search in: Title"));
    EXPECT_TRUE(choices[3]->isChecked());
}

TEST(FindBarTest, TheSearchInArrowStandsClearOfItsTitle)
{
    BarFixture f;
    // Two titles of different length, as the room left for the arrow depends on the width of the
    // text.
    for (const FindSearchIn choice : { FindSearchIn::all, FindSearchIn::title }) {
        f.library.findSearchIn.set(choice);
        f.bar->refresh();
        SCOPED_TRACE(f.bar->searchIn()->text().toStdString());
        EXPECT_TRUE(test::arrowStandsClear(f.bar->searchIn()));
    }
}

TEST(FindBarTest, TheHintShowsBesideTheBar)
{
    BarFixture f;
    // A bracket that is opened and not closed gives a hint.
    QTest::keyClicks(f.field(), QStringLiteral("(lake"));
    ASSERT_TRUE(f.settled(QStringLiteral("(lake")));
    f.bar->refresh();
    EXPECT_FALSE(f.bar->hintLabel()->isHidden());
    EXPECT_EQ(f.bar->hintLabel()->hint(), FindWords::unmatchedBracket());
    // Given the room, the whole hint shows; squeezed, it is cut at its end.
    f.bar->hintLabel()->resize(2000, 20);
    // hint() is the whole text, text() what fits the present width, so only the latter changes
    // with the size.
    EXPECT_EQ(f.bar->hintLabel()->text(), FindWords::unmatchedBracket());
    f.bar->hintLabel()->resize(60, 20);
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(f.bar->hintLabel()->text().endsWith(QChar(0x2026)));
}

// Every row of "How to search" shows whole: each text has at least the height
// its wrapped lines take at the width it is given.
TEST(FindBarTest, TheHowToSearchSheetShowsEveryRowWhole)
{
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    FindCheatSheet sheet(FindWords::cheatSheetRows(), &anchor);
    sheet.showBelow(&anchor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QList<QLabel*> labels = sheet.findChildren<QLabel*>();
    // More labels than rows must be found; an empty list would let the loop below pass without
    // checking anything.
    ASSERT_GT(labels.size(), FindWords::cheatSheetRows().size());
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        // The height of a wrapped label depends on its width, so it is asked for the width the
        // label really got; a label on one line needs just its size hint.
        const int needed
            = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed);
        // geometry() is relative to the label's parent, so this comparison relies on the labels
        // sitting directly in the sheet.
        EXPECT_TRUE(sheet.rect().contains(label->geometry()));
    }
}

} // namespace
} // namespace vt
