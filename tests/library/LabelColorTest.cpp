/*
 * Pins the number, the two names and the stored form of each label colour. The number is what gets
 * encoded, so changing one would give labels already stored another colour. Numbers and names from
 * outside are looked up with an optional result, since they may match no label.
 */
#include "library/LabelColor.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(LabelColorTest, NumbersAndNames)
{
    struct Row {
        LabelColor label;
        int number;
        const char* ui;
        const char* xmp;
    };
    // The rows must stand in the order of allCases, because the loop pairs them by index. Grey is
    // the one label whose two names differ: "Gray" in the interface and "Grey" in XMP.
    const Row table[] = {
        { LabelColor::red, 1, "Red", "Red" },
        { LabelColor::green, 2, "Green", "Green" },
        { LabelColor::blue, 3, "Blue", "Blue" },
        { LabelColor::brown, 4, "Brown", "Brown" },
        { LabelColor::pink, 5, "Pink", "Pink" },
        { LabelColor::orange, 6, "Orange", "Orange" },
        { LabelColor::yellow, 7, "Yellow", "Yellow" },
        { LabelColor::cyan, 8, "Cyan", "Cyan" },
        { LabelColor::grey, 9, "Gray", "Grey" },
    };
    // Stops the test on a mismatch, since the loop below would otherwise index past the end of a
    // shorter list.
    ASSERT_EQ(LabelColors::allCases.size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(LabelColors::allCases[i], row.label);
        EXPECT_EQ(LabelColors::rawValue(row.label), row.number);
        EXPECT_EQ(LabelColors::fromRawValue(row.number), row.label);
        EXPECT_EQ(LabelColors::uiName(row.label), QString::fromUtf8(row.ui));
        EXPECT_EQ(LabelColors::xmpName(row.label), QString::fromUtf8(row.xmp));
    }
    // Takes the neighbours on both sides of 1 to 9, a negative number and one too wide for 32
    // bits.
    for (qint64 outside : { 0LL, 10LL, -1LL, 1LL << 40 })
        EXPECT_FALSE(LabelColors::fromRawValue(outside)) << outside;
}

TEST(LabelColorTest, ForNameMatchesFileNamesIgnoringCaseAndSpace)
{
    struct Case {
        QString name;
        std::optional<LabelColor> label;
    };
    // White space around the name is dropped, case is ignored and both spellings of grey are
    // accepted. The number of a label is not a name, so "1" finds nothing.
    const Case cases[] = {
        { QStringLiteral("  Red "), LabelColor::red },
        { QStringLiteral("grey"), LabelColor::grey },
        { QStringLiteral("\n GREY\t"), LabelColor::grey },
        { QStringLiteral("Gray"), LabelColor::grey },
        { QStringLiteral(" gray\n"), LabelColor::grey },
        { QString(), std::nullopt },
        { QStringLiteral("   "), std::nullopt },
        { QStringLiteral("1"), std::nullopt },
        { QStringLiteral("Purple"), std::nullopt },
        { QStringLiteral("cyan"), LabelColor::cyan },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelColors::forName(c.name), c.label) << c.name.toStdString();
}

TEST(LabelColorTest, CodedAsItsNumber)
{
    for (LabelColor label : LabelColors::allCases) {
        const PlistValue stored = Coding::encode(label);
        EXPECT_EQ(stored, PlistValue(LabelColors::rawValue(label)));
        LabelColor decoded = LabelColor::red;
        // Coding::decode() returns something that tests true on failure, so a false result means
        // that the value was read.
        ASSERT_FALSE(Coding::decode(stored, decoded));
        EXPECT_EQ(decoded, label);
    }
    LabelColor decoded = LabelColor::red;
    // The type has to fit as well as the number: 3 is a label, yet the string "3" and the real 3.0
    // are refused, and true is not taken for 1.
    for (const PlistValue& wrong :
        { PlistValue(0), PlistValue(10), PlistValue("3"), PlistValue(3.0), PlistValue(true) })
        EXPECT_TRUE(Coding::decode(wrong, decoded));
    EXPECT_NE(qHash(LabelColor::red), qHash(LabelColor::green));
}

} // namespace
} // namespace vt
