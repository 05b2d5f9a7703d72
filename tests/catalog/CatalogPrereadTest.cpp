/*
 * Checks reading a catalog package ahead of opening and then opening a catalog from what was read.
 * A package with one tile and an in-use marker goes through Catalog::preread, and
 * Catalog::openPreread has to give a catalog with the same location, item and marker. A package
 * that does not exist has to come back as an empty result, not as a refusal.
 */
#include "catalog/Catalog.h"

#include "catalog/CatalogFormat.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(CatalogPrereadTest, ReadsWhatOpeningNeedsAndOpensFromIt)
{
    test::TempFolder home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    const QString package = home.file(QStringLiteral("Trips.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Thumbnails")));
    CatalogData data;
    data.catalogID = QStringLiteral("5E1D0C7B-8B0C-4D3E-9F3A-6B2C1A0E9D88");
    CatalogTile tile;
    tile.id = QStringLiteral("0A6F1E52-3C4B-4F0E-8E2D-1B7A9C3D5E60");
    tile.path = home.file(QStringLiteral("a.jpg"));
    data.tiles = QList<CatalogTile> { tile };
    ASSERT_TRUE(home.write(QStringLiteral("Trips.vantorelle/catalog.plist"), CatalogFormat::encode(data)));
    CatalogInUse::Marker marker;
    marker.machineID = QStringLiteral("machine");
    marker.computer = QStringLiteral("desk");
    marker.user = QStringLiteral("u");
    marker.pid = 42;
    marker.session = QStringLiteral("session");
    // Whole seconds in UTC keep the comparison after the trip through the file free of fractions
    // and of the local time zone.
    marker.refreshed = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ASSERT_TRUE(CatalogInUse::write(marker, package));

    const Catalog::Preread preread = Catalog::preread(package);
    EXPECT_EQ(preread.url, package);
    EXPECT_FALSE(preread.refused);
    ASSERT_TRUE(preread.wrapper);
    // Two empty stamps would also be equal, so the next check is needed to prove that one was
    // taken.
    EXPECT_EQ(preread.stamp, CatalogStamp::of(package));
    EXPECT_TRUE(preread.stamp);
    EXPECT_TRUE(preread.modified);
    EXPECT_EQ(preread.marker, marker);

    auto catalog = Catalog::openPreread(preread, std::nullopt);
    EXPECT_EQ(catalog->fileURL(), package);
    EXPECT_EQ(catalog->library().assets->size(), 1);
    ASSERT_TRUE(catalog->prereadMarker());
    EXPECT_EQ(*catalog->prereadMarker(), marker);
}

TEST(CatalogPrereadTest, MissingPackageGivesNothingToOpen)
{
    test::TempFolder home;
    const Catalog::Preread preread = Catalog::preread(home.file(QStringLiteral("Gone.vantorelle")));
    // A missing package is kept apart from a refused one, which openPreread answers with an
    // exception.
    EXPECT_FALSE(preread.refused);
    EXPECT_FALSE(preread.wrapper);
    EXPECT_FALSE(preread.stamp);
    EXPECT_FALSE(preread.modified);
    EXPECT_FALSE(preread.marker);
}

} // namespace
} // namespace vt
