#include "library/FileIdentityCoding.h"

#include "platform/BinaryPlist.h"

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

// The origin rides in the stored volume text, so the record keeps its two keys
// and identities stored without one read as before.
TEST(FileIdentityCodingTest, TheOriginIsStoredAfterTheVolumeText)
{
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F");
    const QString odd = QStringLiteral("cifs://nas/Ph\u00f6tos 2024:\\x2f|b12 \u20ac\U0001F4F7");
    const QChar nul(u'\0');
    struct Case {
        const char* name;
        FileIdentity identity;
        QString stored;
    };
    const Case cases[] = {
        { "no origin, as earlier versions stored it", { uuid, 7 }, uuid },
        { "a birth", { uuid, 7, FileOrigin { FileOrigin::Kind::birth, 1798483416402782736 } },
            uuid + nul + QStringLiteral("b1798483416402782736") },
        { "a birth before 1970", { uuid, 7, FileOrigin { FileOrigin::Kind::birth, -5 } },
            uuid + nul + QStringLiteral("b-5") },
        { "a generation", { uuid, 7, FileOrigin { FileOrigin::Kind::generation, 4294967295 } },
            uuid + nul + QStringLiteral("g4294967295") },
        { "a volume text of any characters", { odd, 9, FileOrigin { FileOrigin::Kind::generation, 0 } },
            odd + nul + QStringLiteral("g0") },
        { "a device number text, no origin", { QStringLiteral("dev-8-1"), 9 }, QStringLiteral("dev-8-1") },
    };
    for (const Case& c : cases) {
        const PlistValue stored = Coding::encode(c.identity);
        EXPECT_EQ(stored.toDictionary().keys(), (QStringList { "fileID", "volumeID" })) << c.name;
        EXPECT_EQ(stored.value(QStringLiteral("volumeID")).toString(), c.stored) << c.name;
        // Through the bytes of a catalog file, the separator included.
        FileIdentity decoded;
        ASSERT_FALSE(Coding::decode(BinaryPlist::read(BinaryPlist::write(stored)), decoded)) << c.name;
        EXPECT_EQ(decoded, c.identity) << c.name;
        EXPECT_EQ(decoded.volumeID, c.identity.volumeID) << c.name;
    }
}

TEST(FileIdentityCodingTest, WhatFollowsTheSeparatorAndIsNoOriginIsLeftOut)
{
    const QString volume = QStringLiteral("V");
    for (const char* suffix : { "", "b", "g", "x12", "b12a", "b 12", "b+12", " b12", "g-1", "g4294967296",
             "b99999999999999999999", "b--1", "b-" }) {
        const FileIdentity read = storedIdentity(volume + QChar(u'\0') + QString::fromUtf8(suffix), 3);
        EXPECT_EQ(read, (FileIdentity { volume, 3 })) << '"' << suffix << '"';
    }
    EXPECT_EQ(storedIdentity(volume + QChar(u'\0') + QStringLiteral("b\u0661\u0662"), 3),
        (FileIdentity { volume, 3 }));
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
