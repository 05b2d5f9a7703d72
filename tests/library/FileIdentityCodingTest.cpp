#include "library/FileIdentityCoding.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

TEST(FileIdentityCodingTest, RoundTripsWithBothKeys)
{
    for (quint64 fileID : { quint64(0), quint64(12345), std::numeric_limits<quint64>::max() }) {
        const FileIdentity identity { QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"), fileID };
        const PlistValue stored = Coding::encode(identity);
        EXPECT_EQ(stored.toDictionary().keys(), (QStringList { "fileID", "volumeID" }));
        FileIdentity decoded;
        ASSERT_FALSE(Coding::decode(stored, decoded));
        EXPECT_EQ(decoded, identity);
        EXPECT_EQ(qHash(decoded), qHash(identity));
    }
}

TEST(FileIdentityCodingTest, FailsOnMissingKeysAndWrongTypes)
{
    const PlistValue::Dictionary cases[] = {
        { { "volumeID", "V" } },
        { { "fileID", 1 } },
        { { "volumeID", "V" }, { "fileID", "1" } },
        { { "volumeID", "V" }, { "fileID", -1 } },
        { { "volumeID", "V" }, { "fileID", 1.0 } },
        { { "volumeID", 7 }, { "fileID", 1 } },
    };
    for (const auto& stored : cases) {
        FileIdentity decoded;
        EXPECT_TRUE(Coding::decode(PlistValue(stored), decoded));
    }
}

} // namespace
} // namespace vt
