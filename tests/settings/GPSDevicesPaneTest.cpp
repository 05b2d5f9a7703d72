/*
 * Checks how remembered GPS devices are searched, listed, removed and reset. DeviceSearch is
 * tested on plain rows, while the pane is built over a GPSTrust in temporary defaults and driven
 * through its buttons, table and search field. The pane fills its rows some time after a change,
 * so tests wait for the row count, whereas buttons and trust are checked at once.
 */
#include "settings/ui/GPSDevicesPane.h"
#include "settings/DeviceSearch.h"

#include "capture/GPSDevicesTableController.h"
#include "capture/GPSDevicesTableModel.h"
#include "capture/GPSTrust.h"
#include "settings/ui/TablessLineEdit.h"

#include "SettingsFixtures.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Puts each name in both text fields of a row, so results can be compared by name alone.
QList<GPSDevices::Row> rows(std::initializer_list<const char*> names)
{
    QList<GPSDevices::Row> list;
    for (const char* name : names)
        list.append({ QString::fromUtf8(name), QString::fromUtf8(name), 1, {} });
    return list;
}

QStringList names(const QList<GPSDevices::Row>& list)
{
    QStringList result;
    for (const GPSDevices::Row& row : list)
        result << row.name;
    return result;
}

} // namespace

TEST(DeviceSearchTest, SearchIgnoresCaseAccentsAndSurroundingSpaces)
{
    const auto all = rows({ "Café Cam", "CANON EOS R5", "Nikon Z6" });
    struct Case {
        const char* search;
        QStringList shown;
    };
    // Blank searches show everything, and matches keep the order of the list. "n" finds two names
    // because "Café Cam" has none.
    const Case cases[] = {
        { "", { "Café Cam", "CANON EOS R5", "Nikon Z6" } },
        { "   ", { "Café Cam", "CANON EOS R5", "Nikon Z6" } },
        { "canon", { "CANON EOS R5" } },
        { " canon\t", { "CANON EOS R5" } },
        { "cafe", { "Café Cam" } },
        { "CAFÉ", { "Café Cam" } },
        { "n", { "CANON EOS R5", "Nikon Z6" } },
        { "sony", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(DeviceSearch::shown(all, QString::fromUtf8(c.search))), c.shown) << c.search;
    // An accent in the name written as a combining mark is found too.
    EXPECT_EQ(names(DeviceSearch::shown(rows({ "Cafe\u0301" }), "café")).size(), 1);
}

TEST(GPSDevicesPaneTest, TheButtonsFollowTheSelectionAndTheTrustStore)
{
    test::Defaults defaults;
    GPSTrust trust(*defaults);
    // The literal is split because a hex escape takes in every hex digit after it; a name starting
    // with A to F would otherwise change the key.
    trust.noteSeen({ "Acme\x1f"
                     "One",
        "Acme\x1f"
        "Two" });
    GPSDevicesPane pane(trust, [] { return QList<GPSDevicesCounter::Source> {}; });
    // With no catalog open the remembered devices are listed.
    ASSERT_TRUE(test::waitUntil([&] { return pane.rows().size() == 2; }));
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_FALSE(pane.resetButton()->isEnabled());

    // A device that is not trusted gives the reset something to undo, so its button is enabled at
    // once.
    trust.set("Acme\x1f"
              "One",
        false);
    EXPECT_TRUE(pane.resetButton()->isEnabled());
    // Created after the change above, so only posts from the reset onward are counted.
    test::Posts posts(GPSTrust::kChanged);
    pane.resetButton()->click();
    EXPECT_FALSE(pane.resetButton()->isEnabled());
    EXPECT_TRUE(trust.untrusted().isEmpty());
    EXPECT_EQ(posts.count(), 1);
    // Nothing untrusted: a reset posts nothing.
    pane.resetToDefault();
    EXPECT_EQ(posts.count(), 1);

    pane.table().select({ "Acme\x1f"
                          "Two" });
    // The test passes the selection on itself, and the pane then enables the remove button.
    pane.table().onSelection(pane.table().selectedKeys());
    EXPECT_TRUE(pane.removeButton()->isEnabled());
    pane.removeButton()->click();
    EXPECT_TRUE(pane.selection().isEmpty());
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_FALSE(trust.isKnown("Acme\x1f"
                               "Two"));
    // The trust store forgets the device at once, but the table catches up later.
    ASSERT_TRUE(test::waitUntil([&] { return pane.rows().size() == 1; }));
}

TEST(GPSDevicesPaneTest, TheSearchFieldFiltersTheTable)
{
    test::Defaults defaults;
    GPSTrust trust(*defaults);
    trust.noteSeen({ "Acme\x1f"
                     "One",
        "Other\x1f"
        "Two" });
    // An empty function for the sources is accepted too, and the remembered devices are still
    // listed.
    GPSDevicesPane pane(trust, {});
    ASSERT_TRUE(test::waitUntil([&] { return pane.rows().size() == 2; }));
    // Keeps the real mouse button from influencing the table during the test.
    pane.table().mouseIsDown = [] { return false; };
    pane.searchField()->setText("acme");
    EXPECT_EQ(pane.table().model()->rowCount(), 1);
    // A lone space counts as no search, so both rows return.
    pane.searchField()->setText(" ");
    EXPECT_EQ(pane.table().model()->rowCount(), 2);
}
