/*
 * Checks how a file identity, made of a volume text, a file number and an optional origin, is
 * turned into a property list value and read back. The tests go through encode and decode, once by
 * way of binary property list bytes, and call storedIdentity directly for the older form that kept
 * the origin inside the volume text. They also fix what must be refused, so that a malformed entry
 * isn't read as an identity.
 */
#include "library/FileIdentityCoding.h"

#include "platform/BinaryPlist.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

TEST(FileIdentityCodingTest, RoundTripsWithBothKeys)
{
    // The largest quint64 is here because a signed 64-bit integer can't hold it, yet it has to
    // come back unchanged.
    for (quint64 fileID : { quint64(0), quint64(12345), std::numeric_limits<quint64>::max() }) {
        const FileIdentity identity { QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"), fileID };
        const PlistValue stored = Coding::encode(identity);
        EXPECT_EQ(stored.toDictionary().keys(), (QStringList { "fileID", "volumeID" }));
        FileIdentity decoded;
        // A result that tests false means success. The refusal test below relies on the opposite.
        ASSERT_FALSE(Coding::decode(stored, decoded));
        EXPECT_EQ(decoded, identity);
        EXPECT_EQ(qHash(decoded), qHash(identity));
    }
}

// The volume's text is stored as it is; the origin has a key of its own,
// which other programs reading the catalog pass over.
TEST(FileIdentityCodingTest, TheOriginIsStoredUnderAKeyOfItsOwn)
{
    const QString uuid = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F");
    // Mixes separators, a backslash, and characters inside and outside the 16-bit range, to show
    // that the text needs no escaping.
    const QString odd = QStringLiteral("cifs://nas/Ph\u00f6tos 2024:\\x2f|b12 \u20ac\U0001F4F7");
    // Written by another program: a NUL is a character like any other there.
    const QString foreign = QStringLiteral("V") + QChar(u'\0') + QStringLiteral("b12");
    struct Case {
        const char* name;
        FileIdentity identity;
        std::optional<QString> origin;
    };
    // The origin is written as one letter, b for a birth or g for a generation, followed by the
    // decimal number. A birth may be negative, as in b-5. In the row that joins the text ending in
    // b12 with a birth of 3, only the 3 may come back as the origin.
    const Case cases[] = {
        { "no origin", { uuid, 7 }, std::nullopt },
        { "a birth", { uuid, 7, FileOrigin { FileOrigin::Kind::birth, 1798483416402782736 } },
            QStringLiteral("b1798483416402782736") },
        { "a birth before 1970", { uuid, 7, FileOrigin { FileOrigin::Kind::birth, -5 } },
            QStringLiteral("b-5") },
        { "a generation", { uuid, 7, FileOrigin { FileOrigin::Kind::generation, 4294967295 } },
            QStringLiteral("g4294967295") },
        { "a volume text of any characters", { odd, 9, FileOrigin { FileOrigin::Kind::generation, 0 } },
            QStringLiteral("g0") },
        { "a volume text holding a NUL, with an origin",
            { foreign, 9, FileOrigin { FileOrigin::Kind::birth, 3 } }, QStringLiteral("b3") },
        { "a volume text holding a NUL", { QStringLiteral("V") + QChar(u'\0') + QStringLiteral("part"), 9 },
            std::nullopt },
        { "a device number text, no origin", { QStringLiteral("dev-8-1"), 9 }, std::nullopt },
    };
    for (const Case& c : cases) {
        const PlistValue stored = Coding::encode(c.identity);
        // Without an origin the third key must be left out altogether, not stored empty.
        const QStringList keys = c.origin ? QStringList { "fileID", "volumeID", "vtFileOrigin" }
                                          : QStringList { "fileID", "volumeID" };
        EXPECT_EQ(stored.toDictionary().keys(), keys) << c.name;
        EXPECT_EQ(stored.value(QStringLiteral("volumeID")).toString(), c.identity.volumeID) << c.name;
        if (c.origin)
            EXPECT_EQ(stored.value(QStringLiteral("vtFileOrigin")).toString(), *c.origin) << c.name;
        // Through the bytes of a catalog file.
        FileIdentity decoded;
        ASSERT_FALSE(Coding::decode(BinaryPlist::read(BinaryPlist::write(stored)), decoded)) << c.name;
        EXPECT_EQ(decoded, c.identity) << c.name;
        // Compares the volume text by itself, so the check doesn't depend on what equality of
        // identities covers.
        EXPECT_EQ(decoded.volumeID, c.identity.volumeID) << c.name;
    }
}

// Earlier versions wrote the origin into the volume's text after a NUL: such
// texts still give both. Any other text holding a NUL is a volume's, whole.
TEST(FileIdentityCodingTest, TheFormOfEarlierVersionsIsStillRead)
{
    const QString volume = QStringLiteral("V");
    const QChar nul(u'\0');
    EXPECT_EQ(storedIdentity(volume + nul + QStringLiteral("b12"), 3, std::nullopt),
        (FileIdentity { volume, 3, FileOrigin { FileOrigin::Kind::birth, 12 } }));
    EXPECT_EQ(storedIdentity(volume + nul + QStringLiteral("g7"), 3, std::nullopt),
        (FileIdentity { volume, 3, FileOrigin { FileOrigin::Kind::generation, 7 } }));
    // Each suffix just misses the accepted form: no digits, another letter, stray characters, a
    // plus sign, or a negative generation. 4294967296 is one more than the largest 32-bit
    // generation, and the long row of nines doesn't fit in 64 bits. The whole text, NUL included,
    // must then remain the volume, with no origin.
    for (const char* suffix : { "", "b", "g", "x12", "b12a", "b 12", "b+12", " b12", "g-1", "g4294967296",
             "b99999999999999999999", "b--1", "b-" }) {
        const QString text = volume + nul + QString::fromUtf8(suffix);
        EXPECT_EQ(storedIdentity(text, 3, std::nullopt), (FileIdentity { text, 3 })) << '"' << suffix << '"';
    }
    // These are the Arabic-Indic digits one and two. Only ASCII digits count, so a parser that
    // takes any Unicode digit would wrongly read a birth of 12.
    const QString arabic = volume + nul + QStringLiteral("b\u0661\u0662");
    EXPECT_EQ(storedIdentity(arabic, 3, std::nullopt), (FileIdentity { arabic, 3 }));
    // With the key of its own, the volume's text is never taken apart.
    EXPECT_EQ(storedIdentity(volume + nul + QStringLiteral("b12"), 3, QStringLiteral("g5")),
        (FileIdentity {
            volume + nul + QStringLiteral("b12"), 3, FileOrigin { FileOrigin::Kind::generation, 5 } }));
}

TEST(FileIdentityCodingTest, FailsOnMissingKeysAndWrongTypes)
{
    // Types are matched strictly, without conversion: the text "1" and the real number 1.0 are
    // both refused as a file number, and so is -1. An origin of the wrong type fails the whole
    // identity instead of being dropped.
    const PlistValue::Dictionary cases[] = {
        { { "volumeID", "V" } },
        { { "fileID", 1 } },
        { { "volumeID", "V" }, { "fileID", "1" } },
        { { "volumeID", "V" }, { "fileID", -1 } },
        { { "volumeID", "V" }, { "fileID", 1.0 } },
        { { "volumeID", 7 }, { "fileID", 1 } },
        { { "volumeID", "V" }, { "fileID", 1 }, { "vtFileOrigin", 5 } },
    };
    for (const auto& stored : cases) {
        FileIdentity decoded;
        EXPECT_TRUE(Coding::decode(PlistValue(stored), decoded));
    }
}

} // namespace
} // namespace vt
