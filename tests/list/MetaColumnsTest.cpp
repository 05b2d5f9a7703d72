/*
 * These tests pin down the table of list columns and the upgrades applied to stored column
 * layouts. The table checks compare the ordered list, the key enumeration and the lookups by
 * identifier with each other, so the different views can't drift apart. The upgrade checks feed
 * small layouts of identifier and width through migrateLocation and mergeTimeColumns and compare
 * whole lists, which makes order and width count as well as presence. The last test chains both
 * upgrades, location first.
 */
#include "list/MetaColumns.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vt {

// GoogleTest finds this through argument-dependent lookup, so it has to sit in the namespace of
// ListColumnSpec and not in the unnamed one below. A failed list comparison then prints entries
// such as (name 220).
void PrintTo(const ListColumnSpec& spec, std::ostream* out)
{
    *out << '(' << spec.id.toStdString() << ' ' << spec.width << ')';
}

namespace {

using Specs = QList<ListColumnSpec>;

ListColumnSpec spec(const char* id, double width)
{
    return ListColumnSpec { QString::fromLatin1(id), width };
}

TEST(MetaColumnsTest, TableHoldsEveryColumnOnceInKeyOrder)
{
    // Adding or removing a column means changing the count in this test everywhere it appears. The
    // assertion stops the test early, since the loop below relies on matching sizes.
    ASSERT_EQ(MetaColumns::all().size(), 106);
    EXPECT_EQ(MetaColumns::byID().size(), 106);
    EXPECT_EQ(MetaColumns::named().size(), 106);
    EXPECT_EQ(MetaColumns::allKeys().size(), 106);

    QSet<QString> ids;
    for (int i = 0; i < MetaColumns::all().size(); ++i) {
        const MetaColumns::Def& def = MetaColumns::all()[i];
        // One index walks both lists, so the order of keys must equal the order of table rows.
        // Inserting a column in only one of them shifts every later pair and fails from that row
        // on.
        const MetaColumns::ColumnKey key = MetaColumns::allKeys()[i];
        EXPECT_EQ(MetaColumns::rawValue(key), def.id);
        EXPECT_EQ(MetaColumns::columnKey(def.id), key) << def.id.toStdString();
        EXPECT_EQ(MetaColumns::byID().value(def.id), def);
        EXPECT_FALSE(def.title.isEmpty());
        EXPECT_GT(def.defaultWidth, 0);
        // Every header sorts by the field of its own identifier.
        EXPECT_FALSE(def.sortRouteID.has_value());
        EXPECT_FALSE(def.neverSorts);
        // A set swallows duplicates, so a repeated identifier would leave the final size below the
        // number of rows.
        ids.insert(def.id);
    }
    EXPECT_EQ(ids.size(), 106);
}

TEST(MetaColumnsTest, RowsOfTheTable)
{
    struct Case {
        MetaColumns::ColumnKey key;
        const char* id;
        const char* title;
        double width;
        bool visible;
    };
    const Case cases[] = {
        { MetaColumns::ColumnKey::name, "name", "File Name", 220, true },
        { MetaColumns::ColumnKey::type, "type", "Kind", 140, false },
        { MetaColumns::ColumnKey::captureThisMac, "captureThisMac", "Capture Date (This Computer)", 170,
            false },
        { MetaColumns::ColumnKey::caption, "caption", "Description", 220, false },
        { MetaColumns::ColumnKey::supplementalCategories, "supplementalCategories", "Categories", 180,
            false },
        { MetaColumns::ColumnKey::focalLength35mm, "focalLength35mm", "Focal Length (35mm equiv.)", 170,
            false },
        { MetaColumns::ColumnKey::dimensions, "dimensions", "Total Pixels", 110, false },
        { MetaColumns::ColumnKey::pathName, "pathName", "Pathname", 300, true },
        { MetaColumns::ColumnKey::gpsTimestamp, "gpsTimestamp", "GPS Timestamp", 170, false },
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(MetaColumns::rawValue(c.key), id);
        // QMap-style value() returns a default entry for an unknown identifier. Stopping here
        // avoids a string of misleading title and width mismatches.
        ASSERT_TRUE(MetaColumns::byID().contains(id)) << c.id;
        const MetaColumns::Def def = MetaColumns::byID().value(id);
        EXPECT_EQ(def.title, QString::fromUtf8(c.title));
        EXPECT_EQ(def.defaultWidth, c.width) << c.id;
        EXPECT_EQ(def.defaultVisible, c.visible) << c.id;
    }
    EXPECT_EQ(MetaColumns::all().first().id, QStringLiteral("name"));
    EXPECT_EQ(MetaColumns::all().last().id, QStringLiteral("gpsTimestamp"));
}

TEST(MetaColumnsTest, UnknownIdentifiersNameNoColumn)
{
    // The first three are the retired identifiers that the upgrades replace, so a stored layout
    // that still has them names no column until it is upgraded. "Name" shows that matching is
    // case-sensitive.
    for (const char* id : { "location", "captureTime", "captureSubseconds", "label", "", "Name" }) {
        EXPECT_FALSE(MetaColumns::columnKey(QString::fromLatin1(id)).has_value()) << id;
        EXPECT_FALSE(MetaColumns::byID().contains(QString::fromLatin1(id))) << id;
    }
}

TEST(MetaColumnsTest, DefaultColumnsAndSets)
{
    // This is a list, so the order of the default columns is checked along with their widths.
    const Specs expected { spec("name", 220), spec("size", 90), spec("fileType", 80), spec("duration", 80),
        spec("width", 70), spec("height", 70), spec("pathName", 300) };
    EXPECT_EQ(MetaColumns::defaultColumns(), expected);

    const QSet<QString> dateTimes { QStringLiteral("captureDate"), QStringLiteral("captureUTC"),
        QStringLiteral("captureThisMac"), QStringLiteral("dateCreated"), QStringLiteral("dateModified"),
        QStringLiteral("gpsTimestamp") };
    EXPECT_EQ(MetaColumns::dateTimeColumns(), dateTimes);
    for (const QString& id : dateTimes)
        EXPECT_TRUE(MetaColumns::byID().contains(id));

    // These two identifiers have no table row of their own; mergeTimeColumns folds them into
    // captureDate.
    const QSet<QString> merged { QStringLiteral("captureTime"), QStringLiteral("captureSubseconds") };
    EXPECT_EQ(MetaColumns::mergedIntoCaptureDate(), merged);
}

TEST(MetaColumnsTest, MigrateLocation)
{
    struct Case {
        Specs stored;
        Specs expected;
    };
    // The location entry is replaced in place by whichever of latitude and longitude the layout
    // lacks, each 100 wide. With both already present it simply disappears, and a layout without
    // it comes back unchanged.
    const Case cases[] = {
        { { spec("name", 220), spec("location", 150), spec("size", 90) },
            { spec("name", 220), spec("latitude", 100), spec("longitude", 100), spec("size", 90) } },
        // An existing latitude keeps its place and width.
        { { spec("location", 150), spec("latitude", 80) }, { spec("longitude", 100), spec("latitude", 80) } },
        { { spec("longitude", 70), spec("location", 150), spec("latitude", 80) },
            { spec("longitude", 70), spec("latitude", 80) } },
        { { spec("name", 220), spec("location", 150) },
            { spec("name", 220), spec("latitude", 100), spec("longitude", 100) } },
        // Only the first retired entry is replaced.
        { { spec("location", 150), spec("location", 120) },
            { spec("latitude", 100), spec("longitude", 100), spec("location", 120) } },
        { { spec("name", 220), spec("size", 90) }, { spec("name", 220), spec("size", 90) } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetaColumns::migrateLocation(c.stored), c.expected);
}

TEST(MetaColumnsTest, MergeTimeColumns)
{
    struct Case {
        Specs stored;
        Specs expected;
    };
    // The first time entry marks where captureDate goes if the layout has none, and other time
    // entries are dropped: captureTime, name, captureSubseconds becomes captureDate, name. The
    // width is at least 190 even when nothing is merged, so 189.5 grows to 190 while 250 stays.
    const Case cases[] = {
        { { spec("captureTime", 120), spec("name", 220), spec("captureSubseconds", 80) },
            { spec("captureDate", 190), spec("name", 220) } },
        // A capture-date entry further on wins, widened to 190.
        { { spec("captureTime", 120), spec("captureDate", 150) }, { spec("captureDate", 190) } },
        { { spec("captureDate", 250) }, { spec("captureDate", 250) } },
        { { spec("captureDate", 189.5) }, { spec("captureDate", 190) } },
        { { spec("name", 220), spec("captureSubseconds", 60) },
            { spec("name", 220), spec("captureDate", 190) } },
        { { spec("name", 220), spec("size", 90) }, { spec("name", 220), spec("size", 90) } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetaColumns::mergeTimeColumns(c.stored), c.expected);
}

TEST(MetaColumnsTest, LoaderOrderOfUpgrades)
{
    // The inner call runs first and gives captureTime 100, latitude 100, longitude 100,
    // captureDate 120. The merge then drops captureTime, because a captureDate entry follows, and
    // widens that entry from 120 to 190 in its own place at the end.
    const Specs stored { spec("captureTime", 100), spec("location", 150), spec("captureDate", 120) };
    EXPECT_EQ(MetaColumns::mergeTimeColumns(MetaColumns::migrateLocation(stored)),
        (Specs { spec("latitude", 100), spec("longitude", 100), spec("captureDate", 190) }));
}

} // namespace
} // namespace vt
