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
    EXPECT_EQ(qHash(FileStamp { 0.0, 1 }), qHash(FileStamp { -0.0, 1 }));
    const FileStamp odd { std::numeric_limits<double>::quiet_NaN(), 1 };
    EXPECT_EQ(odd, odd);
}

} // namespace
} // namespace vt
