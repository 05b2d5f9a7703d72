/*
 * Checks the FileStamp, a modification time in seconds with a size in bytes: how it is stored as a
 * property list, compared, hashed and judged against a later stamp. Equality is exact, while
 * differs() allows for small drift and, on file systems that store local time, for shifts of whole
 * hours.
 */
#include "filestate/FileStamp.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

TEST(FileStampTest, RoundTripsWithBothKeys)
{
    const FileStamp stamp { 1700000000.123456789, 4096 };
    const PlistValue stored = stamp.toPlist();
    EXPECT_EQ(stored,
        PlistValue(PlistValue::Dictionary { { "modified", 1700000000.123456789 }, { "size", 4096 } }));
    const auto decoded = FileStamp::fromPlist(stored);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, stamp);
    EXPECT_EQ(qHash(*decoded), qHash(stamp));
}

TEST(FileStampTest, MissingKeysAndWrongTypesFail)
{
    // Types are matched strictly: a time given as text fails, and so does a size stored as the
    // real number 1.0 instead of an integer.
    const PlistValue::Dictionary cases[] = {
        { { "modified", 1.5 } },
        { { "size", 1 } },
        { { "modified", "1.5" }, { "size", 1 } },
        { { "modified", 1.5 }, { "size", 1.0 } },
    };
    for (const auto& stored : cases)
        EXPECT_FALSE(FileStamp::fromPlist(stored));
}

TEST(FileStampTest, EqualityAndHash)
{
    EXPECT_NE((FileStamp { 1.0, 1 }), (FileStamp { 1.0, 2 }));
    EXPECT_NE((FileStamp { 1.0, 1 }), (FileStamp { 1.5, 1 }));
    EXPECT_EQ((FileStamp { 0.0, 1 }), (FileStamp { -0.0, 1 }));
    // Zero and minus zero compare equal but have different bits, so a hash taken over the raw bits
    // would break the rule that equal stamps hash alike.
    EXPECT_EQ(qHash(FileStamp { 0.0, 1 }), qHash(FileStamp { -0.0, 1 }));
    // A NaN is unequal to itself under ==, so comparing the doubles plainly would make this stamp
    // differ from itself.
    const FileStamp odd { std::numeric_limits<double>::quiet_NaN(), 1 };
    EXPECT_EQ(odd, odd);
}

TEST(FileStampTest, WhatCountsAsAChange)
{
    struct Case {
        double drift;
        qint64 sizeChange;
        bool localTime;
        bool differs;
    };
    // Drift up to 1 second passes, and so does an earlier time, while a size change always counts.
    // With local time, whole hours pass with some slack: 3601.5 is 1.5 seconds off an hour and
    // passes, 3603 is 3 off and does not. 26 hours (93600) still passes, 27 (97200) does not, nor
    // does half an hour.
    const Case cases[] = {
        { 0.9, 0, false, false },
        { 1.0, 0, false, false },
        { 1.2, 0, false, true },
        { -600, 0, false, false },
        { -600, 0, true, false },
        { 0, 1, false, true },
        { 0, 1, true, true },
        { 3600, 0, true, false },
        { 3601.5, 0, true, false },
        { -3600, 0, true, false },
        { 93600, 0, true, false },
        { 3603, 0, true, true },
        { 97200, 0, true, true },
        { 1800, 0, true, true },
        { 3600, 0, false, true },
    };
    // The fraction .25 is exact in binary, so adding 1.0 gives a difference of exactly 1 second
    // and the case at the limit is not upset by rounding.
    const FileStamp recorded { 1'700'000'000.25, 100 };
    for (const Case& c : cases) {
        const FileStamp current { recorded.modified + c.drift, recorded.size + c.sizeChange };
        EXPECT_EQ(recorded.differs(current, c.localTime), c.differs)
            << c.drift << " s, size +" << c.sizeChange << (c.localTime ? ", local time" : "");
    }
    EXPECT_TRUE(FileStamp::localTimeFileSystems().contains(QStringLiteral("exfat")));
    EXPECT_TRUE(FileStamp::localTimeFileSystems().contains(QStringLiteral("vfat")));
    EXPECT_FALSE(FileStamp::localTimeFileSystems().contains(QStringLiteral("ext4")));
}

} // namespace
} // namespace vt
