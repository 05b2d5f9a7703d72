/*
 * Checks the bit set that says which text lines and badges a tile shows. The first tests pin the
 * bit values and the table order, which the later ones build on: sanitizing cuts to four lines in
 * that order, ticking respects the same limit, and reading a catalog's stored number combines
 * sanitizing with the grid default.
 */
#include "library/TileDetails.h"

#include <gtest/gtest.h>

namespace vt {

// Makes failed comparisons print the bits in hex. It stays outside the unnamed namespace because
// GoogleTest finds it by argument-dependent lookup in the namespace of TileDetails. std::dec puts
// the stream back, so numbers printed after it are not in hex.
void PrintTo(const TileDetails& details, std::ostream* out)
{
    *out << "0x" << std::hex << details.rawValue << std::dec;
}

namespace {

using D = TileDetails;
const D allLines { 0x7FF };

TEST(TileDetailsTest, OrderedTableAndTextLines)
{
    // Eleven text lines come first and the location badge (0x10000) last; the other badge bits are
    // not in the table. These values are also what a stored number is read with, so a changed bit
    // would alter the meaning of stored settings.
    const QList<D>& rows = D::ordered();
    ASSERT_EQ(rows.size(), 12);
    const std::int64_t bits[] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x10000 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i], D(bits[i]));
    ASSERT_EQ(D::textLines().size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(D::textLines()[i], D(bits[i]));
    EXPECT_EQ(D::hideCatalogOnlyBadge.rawValue, 0x20000);
    EXPECT_EQ(D::clockBadge.rawValue, 0x40000);
    EXPECT_EQ(D::clockBadgeChosen.rawValue, 0x80000);
}

TEST(TileDetailsTest, LinesAreInTableOrderWithoutLimit)
{
    EXPECT_TRUE(D().lines().isEmpty());
    EXPECT_TRUE((D::locationBadge | D::clockBadge).lines().isEmpty());
    // The order of the operands does not matter, and the clock badge adds no line.
    EXPECT_EQ((D::fileSize | D::fileName | D::clockBadge | D::camera).lines(),
        (QList<D> { D::fileName, D::camera, D::fileSize }));
    EXPECT_EQ(allLines.lines().size(), 11);
}

TEST(TileDetailsTest, Sanitized)
{
    struct Case {
        D value;
        D expected;
    };
    // The first four lines in table order survive, along with the badge bits 0xF0000; other bits
    // are dropped. So of description, people, camera, duration and file size, the last goes, and
    // -1, with every bit set, becomes 0xF000F.
    const Case cases[] = {
        { allLines, D::fileName | D::rating | D::captureDate | D::title },
        { D::fileName | D(0x800), D::fileName },
        { D::fileName | D(0x8000) | D(0x100000) | D(std::int64_t(1) << 40), D::fileName },
        { D::people | D(0xF0000),
            D::people | D::locationBadge | D::hideCatalogOnlyBadge | D::clockBadge | D::clockBadgeChosen },
        { D::fileSize | D::duration | D::camera | D::people | D::description | D::clockBadge,
            D::description | D::people | D::camera | D::duration | D::clockBadge },
        { D(-1), D(0xF0000) | D::fileName | D::rating | D::captureDate | D::title },
        { D(), D() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.sanitized(), c.expected) << std::hex << c.value.rawValue;
}

TEST(TileDetailsTest, CanTick)
{
    const D three = D::fileName | D::rating | D::captureDate;
    const D four = three | D::description;
    EXPECT_TRUE(three.canTick(D::title));
    EXPECT_FALSE(four.canTick(D::title));
    // At the limit a line already ticked still answers true, and badges do not count towards the
    // four.
    EXPECT_TRUE(four.canTick(D::rating));
    EXPECT_TRUE(four.canTick(D::locationBadge));
    EXPECT_TRUE((four | D::locationBadge).canTick(D::locationBadge));
}

TEST(TileDetailsTest, FromCatalog)
{
    const D gridDefault { 0xC0001 };
    struct Case {
        std::optional<std::int64_t> stored;
        D gridDefault;
        D expected;
    };
    // A stored 0 differs from nothing stored: it means no lines, so File Name is not added. A
    // clock badge bit without the chosen bit is no choice, so a default without the badge turns it
    // off.
    const Case cases[] = {
        { std::nullopt, gridDefault, gridDefault },
        // Nothing stored: the default's badges with the File Name line only.
        { std::nullopt, D::fileName | D::rating | D::locationBadge | D::clockBadgeChosen,
            D::fileName | D::locationBadge | D::clockBadgeChosen },
        { std::nullopt, D::camera | D::hideCatalogOnlyBadge, D::fileName | D::hideCatalogOnlyBadge },
        // Without a clock choice the badge follows the grid default.
        { (D::fileName | D::rating).rawValue, gridDefault,
            D::fileName | D::rating | D::clockBadge | D::clockBadgeChosen },
        { (D::fileName | D::rating | D::clockBadge).rawValue, D::fileName | D::clockBadgeChosen,
            D::fileName | D::rating | D::clockBadgeChosen },
        // A stored choice is kept.
        { (D::title | D::clockBadgeChosen).rawValue, gridDefault, D::title | D::clockBadgeChosen },
        { (D::fileName | D::rating | D::captureDate | D::title | D::description | D::clockBadge
              | D::clockBadgeChosen)
                .rawValue,
            D::fileName,
            D::fileName | D::rating | D::captureDate | D::title | D::clockBadge | D::clockBadgeChosen },
        { 0, gridDefault, D::clockBadge | D::clockBadgeChosen },
        { 0x800 | 0x100000, D(), D::clockBadgeChosen },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D::fromCatalog(c.stored, c.gridDefault), c.expected)
            << (c.stored ? *c.stored : -1) << " default " << std::hex << c.gridDefault.rawValue;
    }
}

} // namespace
} // namespace vt
