/*
 * Checks that a file's metadata record survives the trip to a property list and back, and that its
 * equality and hash take in each of its fields. Most tests start from one fully set record, change
 * or remove a single thing and look at the effect, so a failure points at one field. The last
 * tests cover the nested extended record, which copies share until one of them edits it, and the
 * comparison of texts by meaning rather than by code units.
 */
#include "library/AssetMetadata.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Sets all twelve fields, so that a test can take one away or alter it. The dates carry fractions
// of a second, which would show any rounding on the way through the property list.
AssetMetadata fullRecord()
{
    AssetMetadata record;
    record.sizeBytes = 123456789012;
    record.created = PlistDate { 700000000.123456 };
    record.modified = PlistDate { 700000100.5 };
    record.typeDescription = QStringLiteral("JPEG image");
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    ExtendedMetadata extended;
    extended.setMake(QStringLiteral("Maker"));
    extended.setOrientation(6);
    extended.setKeywords({ QStringLiteral("sea") });
    record.extendedMetadata = extended;
    record.contentTypeID = QStringLiteral("public.jpeg");
    record.xmpPacketBytes = 4096;
    record.detailsPending = false;
    record.createdFraction = QStringLiteral("123456789");
    record.modifiedFraction = QStringLiteral("5");
    return record;
}

// An optional without a value is left out of the dictionary rather than written as a placeholder,
// and its missing key reads back as absent.
TEST(AssetMetadataTest, AbsentOptionalsLeaveOnlyTheFourRequiredKeys)
{
    AssetMetadata record;
    record.typeDescription = QStringLiteral("PNG image");
    const PlistValue::Dictionary stored = record.toPlist().toDictionary();
    EXPECT_EQ(stored.keys(), (QStringList { "pixelHeight", "pixelWidth", "sizeBytes", "typeDescription" }));
    const auto decoded = AssetMetadata::fromPlist(stored);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(*decoded, record);
    EXPECT_FALSE(decoded->extendedMetadata);
}

TEST(AssetMetadataTest, FullRecordRoundTrips)
{
    const AssetMetadata record = fullRecord();
    const PlistValue stored = record.toPlist();
    // One key per field: detailsPending is written although it is false, because an optional
    // holding false is still set.
    EXPECT_EQ(stored.toDictionary().size(), 12);
    EXPECT_TRUE(stored.value("created").isDate());
    EXPECT_EQ(stored.value("extendedMetadata"), record.extendedMetadata->toPlist());
    const auto decoded = AssetMetadata::fromPlist(stored);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(*decoded, record);
    EXPECT_EQ(qHash(*decoded), qHash(record));
    EXPECT_EQ(decoded->created->secondsSince2001, 700000000.123456);
}

TEST(AssetMetadataTest, RequiredKeysAndTypes)
{
    const PlistValue::Dictionary complete = fullRecord().toPlist().toDictionary();
    for (const char* key : { "sizeBytes", "typeDescription", "pixelWidth", "pixelHeight" }) {
        PlistValue::Dictionary lacking = complete;
        lacking.remove(key);
        EXPECT_FALSE(AssetMetadata::fromPlist(lacking)) << key;
    }
    struct Case {
        const char* key;
        PlistValue value;
    };
    // Each value is close to a valid one but of another kind, such as a real for an integer or 1
    // for a boolean. The empty dictionary has the right kind and still fails, since an extended
    // record needs its list keys. The error has to name the outer key in each case.
    const Case wrong[] = {
        { "sizeBytes", "12" },
        { "pixelWidth", 4000.0 },
        { "created", 700000000.0 },
        { "detailsPending", 1 },
        { "modifiedFraction", 5 },
        { "extendedMetadata", PlistValue::Dictionary {} },
        { "extendedMetadata", PlistValue::Array {} },
    };
    for (const Case& c : wrong) {
        PlistValue::Dictionary stored = complete;
        stored.insert(c.key, c.value);
        const auto decoded = AssetMetadata::fromPlist(stored);
        ASSERT_FALSE(decoded) << c.key;
        EXPECT_TRUE(decoded.errorText().contains(c.key)) << decoded.errorText().toStdString();
    }

    // An unknown key is passed over, so a record with additional keys stays readable.
    PlistValue::Dictionary extra = complete;
    extra.insert("laterKey", PlistValue::Array { 1, 2 });
    const auto decoded = AssetMetadata::fromPlist(extra);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, fullRecord());
}

TEST(AssetMetadataTest, EveryFieldCounts)
{
    const AssetMetadata base = fullRecord();
    // One copy per field, each changed in exactly one place below. A new field needs a larger
    // count here and a change of its own, or nothing checks that it is compared.
    std::vector<AssetMetadata> changed(12, base);
    changed[0].sizeBytes += 1;
    changed[1].created.reset();
    // Differs from the base by 0.00001 s, so dates have to be compared without a tolerance.
    changed[2].modified = PlistDate { 700000100.50001 };
    changed[3].typeDescription = QStringLiteral("JPEG Image");
    changed[4].pixelWidth = 3000;
    changed[5].pixelHeight = 4000;
    changed[6].extendedMetadata.edit().setOrientation(1);
    changed[7].contentTypeID.reset();
    changed[8].xmpPacketBytes = 4097;
    changed[9].detailsPending = true;
    changed[10].createdFraction = QStringLiteral("12345678");
    // The fractions are texts: "5" and "50" would be equal as decimal fractions but are different
    // here.
    changed[11].modifiedFraction = QStringLiteral("50");
    for (std::size_t i = 0; i < changed.size(); ++i) {
        EXPECT_NE(changed[i], base) << i;
        EXPECT_NE(qHash(changed[i]), qHash(base)) << i;
    }
    AssetMetadata noExtended = base;
    noExtended.extendedMetadata.reset();
    EXPECT_NE(noExtended, base);
    EXPECT_NE(base, noExtended);
}

TEST(AssetMetadataTest, CopiesShareTheExtendedRecordUntilOneChangesIt)
{
    const AssetMetadata original = fullRecord();
    AssetMetadata copy = original;
    // Comparing the pointers shows that the copy did not duplicate the extended record. The first
    // edit while it is shared gives the copy one of its own.
    EXPECT_EQ(copy.extendedMetadata.get(), original.extendedMetadata.get());

    copy.extendedMetadata.edit().setMake(QStringLiteral("Other"));
    EXPECT_NE(copy.extendedMetadata.get(), original.extendedMetadata.get());
    EXPECT_EQ(original.extendedMetadata->make(), QStringLiteral("Maker"));
    EXPECT_EQ(copy.extendedMetadata->make(), QStringLiteral("Other"));

    // A sole holder changes its record in place.
    const ExtendedMetadata* before = copy.extendedMetadata.get();
    copy.extendedMetadata.edit().setModel(QStringLiteral("M"));
    EXPECT_EQ(copy.extendedMetadata.get(), before);

    AssetMetadata empty;
    // Editing an absent extended record creates an empty one first, so no check is needed before
    // edit.
    empty.extendedMetadata.edit().setRating(3);
    ASSERT_TRUE(empty.extendedMetadata);
    EXPECT_EQ(empty.extendedMetadata->rating(), 3);
}

TEST(AssetMetadataTest, TypeDescriptionComparesCanonically)
{
    AssetMetadata a;
    a.typeDescription = QStringLiteral("Image \u00e9");
    AssetMetadata b;
    // The letter e followed by a combining accent is canonically the same text as the single
    // character in a. Equal records must also hash alike, or a hash container would keep both.
    b.typeDescription = QStringLiteral("Image e\u0301");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

} // namespace
} // namespace vt
