/*
 * Checks how the tile details and text size for new catalogs are read from user defaults. Each
 * test puts raw values in a store of its own and compares what the typed getters make of them,
 * wrongly typed ones included.
 */
#include "library/TileDetailPrefs.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

class TileDetailPrefsTest : public ::testing::Test {
protected:
    // Must stay above defaults, whose initializer asks it for a path: members are built in this
    // order.
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("defaults.json")) };
};

TEST_F(TileDetailPrefsTest, Keys)
{
    EXPECT_EQ(TileDetailPrefs::detailsKey(), QStringLiteral("VT.grid.newCatalogTileDetails"));
    EXPECT_EQ(TileDetailPrefs::textSizeKey(), QStringLiteral("VT.grid.newCatalogTileTextSize"));
}

TEST_F(TileDetailPrefsTest, NewCatalogDetails)
{
    using D = TileDetails;
    // With nothing stored, File Name comes with the clock badge and its chosen bit: 0x1 | 0x40000
    // | 0x80000 = 0xC0001.
    EXPECT_EQ(TileDetailPrefs::newCatalogDetails(defaults), D(0xC0001));

    struct Case {
        PlistValue stored;
        D expected;
    };
    const Case cases[] = {
        // No clock choice stored: the clock badge comes on, chosen.
        { 7, D::fileName | D::rating | D::captureDate | D::clockBadge | D::clockBadgeChosen },
        // A stored choice keeps the clock badge off.
        { (D::title | D::clockBadgeChosen).rawValue, D::title | D::clockBadgeChosen },
        // Sanitized: at most four lines, no stray bits.
        { 0x7FF | 0x800 | 0x80000, D(0xF) | D::clockBadgeChosen },
        { QStringLiteral("7"), D(0xC0001) },
        { 7.0, D(0xC0001) },
        { true, D(0xC0001) },
    };
    // Each pass overwrites the same key, so a text, double or bool must give the default, not the
    // previous case's result.
    for (const Case& c : cases) {
        defaults.set(TileDetailPrefs::detailsKey(), c.stored);
        EXPECT_EQ(TileDetailPrefs::newCatalogDetails(defaults), c.expected)
            << PlistValue::typeName(c.stored.type());
    }
}

TEST_F(TileDetailPrefsTest, RegisteredValueCountsAsStored)
{
    // 0x80002 is rating (0x2) with the chosen bit, so the clock badge stays off.
    defaults.registerDefaults({ { TileDetailPrefs::detailsKey(), PlistValue(0x80002) } });
    EXPECT_EQ(
        TileDetailPrefs::newCatalogDetails(defaults), TileDetails::rating | TileDetails::clockBadgeChosen);
}

TEST_F(TileDetailPrefsTest, NewCatalogTextSize)
{
    EXPECT_TRUE(TileDetailPrefs::newCatalogTextSize(defaults) == TileTextSize::small);
    struct Case {
        PlistValue stored;
        TileTextSize expected;
    };
    // Raw texts match case-sensitively, so "Large" gives small just as an unknown text or a number
    // does.
    const Case cases[] = {
        { QStringLiteral("large"), TileTextSize::large },
        { QStringLiteral("extraLarge"), TileTextSize::extraLarge },
        { QStringLiteral("Large"), TileTextSize::small },
        { QStringLiteral("huge"), TileTextSize::small },
        { 2, TileTextSize::small },
    };
    for (const Case& c : cases) {
        defaults.set(TileDetailPrefs::textSizeKey(), c.stored);
        EXPECT_TRUE(TileDetailPrefs::newCatalogTextSize(defaults) == c.expected)
            << c.stored.toString().toStdString();
    }
}

} // namespace
} // namespace vt
