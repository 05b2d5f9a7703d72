/*
 * Checks the toolbar in two layers: the model that decides titles, sizes and which parts are
 * visible or enabled, and the widget whose buttons and menus act on those rules. View and sort
 * field choices travel through the command router to a recording responder, so tests compare the
 * actions sent. Sort direction items, tile size and sound change the library directly. The
 * slideshow button works through callbacks that the test supplies.
 */
#include "app/ui/MainMenu.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "content/ToolbarModel.h"
#include "content/ui/ContentToolbar.h"
#include "platform/ui/CommandRouter.h"

#include "ContentFixtures.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Stands for the catalog window's commands: records what it is sent.
struct RecordingResponder : CommandResponder {
    QList<MenuItemState> sent;
    bool answers(const QString& action) const override
    {
        return action == "showGridView:" || action == "showListView:" || action == "showMediaView:"
            || action == "sortByField:" || action == "invertSortOrder:"
            || action == "toggleSlideshowPreferences:";
    }
    void perform(const MenuItemState& item) override { sent.append(item); }
};

struct ToolbarTest : ::testing::Test {
    test::EnglishLocale english;
    ImageLibrary library;
    RecordingResponder responder;
    CommandRouter router;
    ToolbarTest()
    {
        // Every stage is emptied first, so the responder set for the catalog window is the only
        // one that can take a command.
        for (int stage = 0; stage < CommandRouter::stageCount; ++stage)
            router.setProvider(CommandRouter::Stage(stage), {});
        router.setProvider(CommandRouter::Stage::catalogWindow, [this] { return &responder; });
    }
};

TEST_F(ToolbarTest, SortTitleAndDirection)
{
    EXPECT_EQ(ToolbarModel::sortMenuTitle(library), "Sort by");
    library.sortField.set(SortFields::fromRawValue("label"));
    EXPECT_EQ(ToolbarModel::sortMenuTitle(library), "Sort by: Label");
    EXPECT_FALSE(ToolbarModel::sortItemTitle("noSuchField"));
    EXPECT_EQ(ToolbarModel::sortItemTitle("label"), "Label");
    // An empty catalog, or one being scanned, cannot be sorted.
    EXPECT_TRUE(ToolbarModel::sortDisabled(library));
    // The sort field was already set above, so it is the added items alone that make sorting
    // possible.
    test::fill(library, 2);
    EXPECT_FALSE(ToolbarModel::sortDisabled(library));
    library.isScanning.set(true);
    EXPECT_TRUE(ToolbarModel::directionButtonDisabled(library));
    library.isScanning.set(false);
    library.sortField.set(std::nullopt);
    // Items are present and no scan runs, but without a sort field there is no direction to turn.
    EXPECT_TRUE(ToolbarModel::directionButtonDisabled(library));
}

TEST_F(ToolbarTest, FindReminderShowsWholeCutOrNotAtAll)
{
    EXPECT_EQ(ToolbarModel::findReminderText("  beach sunset\n"), "Find: beach sunset");
    struct Case {
        double room, full;
        bool fits;
    };
    // A reminder fits when its full width does, as with 40 in 40, or when the room is wide enough
    // for a cut text. That limit lies between 63.4 and 63.5, so 300 fits in 63.5 while 45 does not
    // fit in 40.
    for (const Case& c : QList<Case> { { 40, 300, false }, { 40, 45, false }, { 40, 40, true },
             { 100, 300, true }, { 50, 50, true }, { 63.5, 300, true }, { 63.4, 300, false } })
        EXPECT_EQ(ToolbarModel::findReminderFits(c.room, c.full), c.fits) << c.room << " " << c.full;
}

TEST_F(ToolbarTest, SizeMenuItems)
{
    const QList<ToolbarModel::SizeItem> items = ToolbarModel::sizeItems(123.9, TileTextSize::extraLarge);
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0].title, "96 px");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_FALSE(items[1].enabled);
    EXPECT_TRUE(items[2].enabled);
    // 123.9 equals none of the listed sizes, so no item is checked; the nearest one is not marked
    // in its place.
    for (const ToolbarModel::SizeItem& item : items)
        EXPECT_FALSE(item.checked);
    // The fraction is cut off, not rounded: 123.9 reads as 123.
    EXPECT_EQ(ToolbarModel::sizeMenuLabel(123.9), "Size: 123 px");
    EXPECT_TRUE(ToolbarModel::sizeItems(160, TileTextSize::small)[2].checked);
}

TEST_F(ToolbarTest, VisibilityOfTheParts)
{
    EXPECT_EQ(ToolbarModel::visibility(library), (ToolbarModel::Visibility { false, false, false, true }));
    QList<ImageAsset> items { test::picture("a.jpg"),
        test::picture("clip.mov", {}, LabelColor::red, MediaKind::video) };
    library.assets.set(items);
    library.hiddenLabelClasses.set({ 1 }); // the video is hidden, the sound controls stay
    EXPECT_TRUE(ToolbarModel::visibility(library).gridSound);
    EXPECT_TRUE(ToolbarModel::visibility(library).slideshow);
    // A set that exists but is empty still counts as a find in force, so the reminder shows even
    // with no matches.
    library.findMatches = ImageLibrary::IDSet {};
    EXPECT_TRUE(ToolbarModel::visibility(library).findReminder);
    // An open find bar already shows the search, and the reminder gives way to it.
    library.findOpen.set(true);
    EXPECT_FALSE(ToolbarModel::visibility(library).findReminder);
    library.viewMode.set(ViewMode::list);
    EXPECT_FALSE(ToolbarModel::visibility(library).sizeMenu);
    EXPECT_FALSE(ToolbarModel::visibility(library).gridSound);
}

TEST_F(ToolbarTest, SlideshowStartsAtTheOneShownSelectedItem)
{
    const QList<ImageAsset> items = test::fill(library, 3, { LabelColor::red });
    library.selectedIDs.set({ items[1].id() });
    EXPECT_EQ(ToolbarModel::slideshowStartItem(library), items[1].id());
    library.selectedIDs.set({ items[0].id() });
    library.hiddenLabelClasses.set({ 1 });
    // The selected item is red and now hidden, so there is no start item. Two selected items give
    // none either.
    EXPECT_FALSE(ToolbarModel::slideshowStartItem(library));
    library.selectedIDs.set({ items[1].id(), items[2].id() });
    EXPECT_FALSE(ToolbarModel::slideshowStartItem(library));
}

TEST_F(ToolbarTest, MenuCommandsGoThroughTheCommandRouting)
{
    test::fill(library, 2);
    ContentToolbar toolbar(library, router);
    toolbar.viewButton(ViewMode::list)->click();
    toolbar.viewButton(ViewMode::thumbnails)->click();
    ASSERT_EQ(responder.sent.size(), 2);
    EXPECT_EQ(responder.sent[0].action, "showListView:");
    EXPECT_EQ(responder.sent[1].action, "showGridView:");

    QAction* label = nullptr;
    // The item is found by the field name in its data, which the command also carries, so the
    // lookup does not depend on the menu's wording.
    for (QAction* item : toolbar.sortMenu()->actions())
        if (item->data().toString() == "label")
            label = item;
    ASSERT_TRUE(label);
    label->trigger();
    ASSERT_EQ(responder.sent.size(), 3);
    EXPECT_EQ(responder.sent[2].action, "sortByField:");
    EXPECT_EQ(responder.sent[2].representedObject.toString(), "label");
    // Choosing the checked field changes nothing.
    library.sortField.set(SortFields::fromRawValue("label"));
    // The check mark follows the library only on a refresh, so this must come before the second
    // trigger.
    toolbar.refresh();
    EXPECT_TRUE(label->isChecked());
    label->trigger();
    EXPECT_EQ(responder.sent.size(), 3);

    toolbar.directionButton()->click();
    EXPECT_EQ(responder.sent.last().action, "invertSortOrder:");
    toolbar.slideshowPrefsButton()->click();
    EXPECT_EQ(responder.sent.last().action, "toggleSlideshowPreferences:");
}

// The button's tooltip names the panel as the menu item that opens it does.
TEST_F(ToolbarTest, SlideshowSettingsButtonIsNamedAsItsMenuItem)
{
    ContentToolbar toolbar(library, router);
    const auto bar = MainMenu::build(router);
    const QAction* item = bar->item("toggleSlideshowPreferences:");
    ASSERT_TRUE(item);
    // The tooltip is the menu text without its closing ellipsis, which is added here for the
    // comparison.
    EXPECT_EQ(toolbar.slideshowPrefsButton()->toolTip() + QStringLiteral("\u2026"), item->text());
}

TEST_F(ToolbarTest, DirectionItemsSizeMenuAndSoundChangeTheLibrary)
{
    test::fill(library, 2);
    ContentToolbar toolbar(library, router);
    QAction* descending = nullptr;
    for (QAction* item : toolbar.sortMenu()->actions())
        if (item->text() == "Descending")
            descending = item;
    ASSERT_TRUE(descending);
    EXPECT_FALSE(descending->isChecked()); // no sort field: neither is checked
    // The direction is written to the library even with no sort field, while the direction button
    // stays disabled.
    descending->trigger();
    EXPECT_FALSE(library.sortAscending.get()); // still stored for the next sort
    EXPECT_FALSE(toolbar.directionButton()->isEnabled());

    toolbar.sizeMenu()->actions()[3]->trigger();
    EXPECT_EQ(library.thumbnailSize.get(), 200);
    EXPECT_EQ(toolbar.sizeMenuButton()->text(), "Size: 200 px");

    const bool muted = library.gridMuted.get();
    toolbar.muteButton()->click();
    EXPECT_EQ(library.gridMuted.get(), !muted);
    // The slider counts in thousandths, so 250 becomes a volume of 0.25.
    toolbar.volumeSlider()->setValue(250);
    EXPECT_FLOAT_EQ(library.gridVolume.get(), 0.25f);
}

TEST_F(ToolbarTest, SlideshowButtonStartsPausesAndResumes)
{
    const QList<ImageAsset> items = test::fill(library, 2);
    library.selectedIDs.set({ items[1].id() });
    library.viewMode.set(ViewMode::list);
    ContentToolbar toolbar(library, router);
    bool running = false;
    bool paused = false;
    std::optional<QUuid> startedAt;
    std::optional<ViewMode> origin;
    toolbar.onSlideshowStarted = [&](ViewMode mode) { origin = mode; };
    // The callbacks are, in order: is it running, is it paused, start at an item, and set the
    // pause. The button reads the first two to choose between start, pause and resume, so the last
    // two must update the same variables.
    toolbar.setSlideshow({ [&] { return running; }, [&] { return paused; },
        [&](std::optional<QUuid> start) {
            startedAt = start;
            running = true;
        },
        [&](bool p) { paused = p; } });
    EXPECT_EQ(toolbar.slideshowButton()->toolTip(), "Start slideshow");
    toolbar.slideshowButton()->click();
    EXPECT_EQ(startedAt, items[1].id());
    // The view mode at the start is reported too, here the list.
    EXPECT_EQ(origin, ViewMode::list);
    EXPECT_EQ(toolbar.slideshowButton()->toolTip(), "Pause slideshow");
    toolbar.slideshowButton()->click();
    // Pausing leaves the running flag set, which is why the button then offers to resume and not
    // to start.
    EXPECT_TRUE(paused);
    EXPECT_EQ(toolbar.slideshowButton()->toolTip(), "Resume slideshow");
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(FindReminderTest, AReminderWithRoomShowsItsWholeText)
{
    ImageLibrary library;
    test::fill(library, 3);
    library.findMatches = ImageLibrary::IDSet {};
    library.findText.set("  beach OR sunset\n");
    CommandRouter router;
    ContentToolbar toolbar(library, router);
    toolbar.resize(1300, 50);
    toolbar.show();
    toolbar.refresh();
    // Lets the pending layout run, so that the reminder has its real width when it is read.
    QApplication::processEvents();
    EXPECT_TRUE(toolbar.findReminderShown());
    EXPECT_EQ(toolbar.findReminder()->text(), "Find: beach OR sunset");
    // Too narrow a row hides it while it keeps its place.
    toolbar.resize(560, 50);
    QApplication::processEvents();
    EXPECT_FALSE(toolbar.findReminderShown());
    // A click sent in code still reaches the reminder in its kept place, and must not open the
    // find bar while the text is hidden.
    toolbar.findReminder()->click();
    EXPECT_FALSE(library.findOpen.get());
}

} // namespace
} // namespace vt
