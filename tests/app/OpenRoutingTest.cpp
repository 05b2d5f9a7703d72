/*
 * Checks four pieces of application logic: sorting of the strings asked to be opened, a gate that
 * holds actions back until it opens, work limits by thermal tier, and the list of recent catalogs.
 * The routing and thermal tests run tables of inputs through static functions, while the recent
 * list is built on defaults kept in a temporary folder. The gate's state is static and outlives a
 * test, so its tests share a fixture that resets it before and after each one.
 */
#include "app/OpenRouting.h"
#include "app/FullDiskAccessGate.h"
#include "app/RecentCatalogs.h"
#include "app/ThermalLimits.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(OpenRoutingTest, SortsLinksCatalogsAndOtherItemsKeepingTheirOrder)
{
    // The kinds are interleaved, so the expected lists also prove that order survives the split:
    // Trip, Old and Ends stay in sequence with other items between them. The extension matches in
    // any case, and a trailing slash does not hide it.
    const OpenRouting::Sorted sorted = OpenRouting::sort({
        QStringLiteral("/photos/a.jpg"),
        QStringLiteral("/cats/Trip.vantorelle"),
        QStringLiteral("vantorelle://license/zlib"),
        QStringLiteral("/cats/Old.VANTORELLE"),
        QStringLiteral("/photos/folder"),
        QStringLiteral("/cats/Ends.vantorelle/"),
        QStringLiteral("VANTORELLE://license/zlib"),
    });
    EXPECT_EQ(sorted.internalURLs, QStringList { QStringLiteral("vantorelle://license/zlib") });
    EXPECT_EQ(sorted.catalogs,
        (QStringList { QStringLiteral("/cats/Trip.vantorelle"), QStringLiteral("/cats/Old.VANTORELLE"),
            QStringLiteral("/cats/Ends.vantorelle/") }));
    // The scheme is compared as written: capitals are not an internal link.
    EXPECT_EQ(sorted.others,
        (QStringList { QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/folder"),
            QStringLiteral("VANTORELLE://license/zlib") }));
}

TEST(OpenRoutingTest, CatalogPackagesAreTold)
{
    // The name alone decides, since none of these paths is created. Only the last extension
    // counts: b.c.vantorelle is a catalog, trip.vantorelle.jpg is not, and a bare "vantorelle"
    // without a dot has no extension at all.
    const struct {
        const char* path;
        bool catalog;
    } cases[] = {
        { "/a/Trip.vantorelle", true },
        { "/a/Trip.Vantorelle", true },
        { "/a/trip.vantorelle.jpg", false },
        { "/a/vantorelle", false },
        { "/a/Trip.vantorell", false },
        { "/a/b.c.vantorelle", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenRouting::isCatalogPackage(QString::fromUtf8(c.path)), c.catalog) << c.path;
}

TEST(OpenRoutingTest, LicenceLinksNameTheirComponent)
{
    // The identifier is the first path part after the host, and later parts are dropped. LICENSE
    // in capitals must fail, so the host has to be compared as written; QUrl would turn it into
    // lower case.
    const struct {
        const char* url;
        std::optional<QString> id;
    } cases[] = {
        { "vantorelle://license/zlib", QStringLiteral("zlib") },
        { "vantorelle://license/zlib/more/parts", QStringLiteral("zlib") },
        { "vantorelle://license/", std::nullopt },
        { "vantorelle://license", std::nullopt },
        { "vantorelle://help/zlib", std::nullopt },
        { "vantorelle://LICENSE/zlib", std::nullopt },
    };
    for (const auto& c : cases) {
        const std::optional<QString> id = OpenRouting::licenceIdentifier(QString::fromUtf8(c.url));
        // Whole optionals are compared, so an empty string returned for a link without a component
        // would fail against nullopt.
        EXPECT_EQ(id, c.id) << c.url;
    }
}

class GateTest : public ::testing::Test {
protected:
    void SetUp() override { FullDiskAccessGate::reset(); }
    void TearDown() override { FullDiskAccessGate::reset(); }
};

TEST_F(GateTest, HeldActionsRunInOrderOnceWhenTheGateOpens)
{
    QStringList ran;
    FullDiskAccessGate::close();
    FullDiskAccessGate::hold([&] { ran << QStringLiteral("first"); });
    FullDiskAccessGate::hold([&] { ran << QStringLiteral("second"); });
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(FullDiskAccessGate::heldCount(), 2);
    int made = 0;
    // The wish is set and no document is open, which makes a catalog in the next test; the zero
    // below can therefore come only from the held actions.
    FullDiskAccessGate::setWantsUntitledCatalog(true);
    const FullDiskAccessGate::DocumentSide documents { [] { return false; }, [&] { ++made; } };
    FullDiskAccessGate::open(documents);
    EXPECT_EQ(ran, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_EQ(FullDiskAccessGate::heldCount(), 0);
    // Held opens take the place of the untitled catalog.
    EXPECT_EQ(made, 0);
    // The queue was emptied by the first opening, so a second one must not run the actions again.
    FullDiskAccessGate::open(documents);
    EXPECT_EQ(ran.size(), 2);
}

TEST_F(GateTest, UntitledCatalogAskedForMeanwhileOnlyWithoutDocuments)
{
    for (const bool hasDocuments : { false, true }) {
        // SetUp runs once per test, not once per pass, so the loop clears the gate itself.
        FullDiskAccessGate::reset();
        int made = 0;
        const FullDiskAccessGate::DocumentSide documents { [&] { return hasDocuments; }, [&] { ++made; } };
        FullDiskAccessGate::close();
        FullDiskAccessGate::setWantsUntitledCatalog(true);
        FullDiskAccessGate::open(documents);
        EXPECT_EQ(made, hasDocuments ? 0 : 1);
        EXPECT_TRUE(FullDiskAccessGate::isOpen());
    }
}

TEST_F(GateTest, OpeningAnOpenGateDoesNothing)
{
    // After a reset the gate is already open. Without a close() first, open() neither makes a
    // catalog nor uses up the wish.
    int made = 0;
    FullDiskAccessGate::setWantsUntitledCatalog(true);
    FullDiskAccessGate::open({ [] { return false; }, [&] { ++made; } });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(FullDiskAccessGate::wantsUntitledCatalog());
}

TEST(ThermalLimitsTest, LimitsFollowTheTierAndProcessorCount)
{
    using Tier = ThermalThrottle::Tier;
    // Reduced halves the processors, rounding down, but never goes below 2: 7 gives 3, and 3 gives
    // 1, raised to 2. Normal uses them all with a floor of 4, and minimal stays at 1 even with 16.
    const struct {
        Tier tier;
        int processors;
        int pictures;
        int decodes;
    } cases[] = {
        { Tier::normal, 2, 6, 4 },
        { Tier::normal, 12, 6, 12 },
        { Tier::reduced, 10, 3, 5 },
        { Tier::reduced, 3, 3, 2 },
        { Tier::reduced, 4, 3, 2 },
        { Tier::reduced, 7, 3, 3 },
        { Tier::minimal, 16, 1, 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThermalLimits::pictureMaking(c.tier), c.pictures);
        EXPECT_EQ(ThermalLimits::tileDecoding(c.tier, c.processors), c.decodes)
            << int(c.tier) << " " << c.processors;
    }
}

TEST(RecentCatalogsTest, NewestFirstOnceEachAndAtMostTen)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file(QStringLiteral("Defaults.json")));
    RecentCatalogs recent(defaults);
    for (int i = 0; i < 12; ++i)
        recent.note(QStringLiteral("/c/%1.vantorelle").arg(i));
    // The path is tidied before it is compared, so this counts as number 5 again and moves it to
    // the front instead of adding an entry.
    recent.note(QStringLiteral("/c/./5.vantorelle"));
    const QStringList all = recent.all();
    // Of 0 to 11, the ten newest are 11 down to 2; noting 5 again gives 5, 11, 10, 9, 8, 7, 6, 4,
    // 3, 2.
    ASSERT_EQ(all.size(), RecentCatalogs::maximumCount);
    EXPECT_EQ(all.first(), QStringLiteral("/c/5.vantorelle"));
    EXPECT_EQ(all.count(QStringLiteral("/c/5.vantorelle")), 1);
    EXPECT_EQ(all.at(1), QStringLiteral("/c/11.vantorelle"));
    EXPECT_FALSE(all.contains(QStringLiteral("/c/0.vantorelle")));
    // The predicate picks entries without changing their order. Number 1 would match too, but it
    // has already dropped off the end.
    EXPECT_EQ(recent.listed([](const QString& p) { return p.contains(QLatin1Char('1')); }),
        (QStringList { QStringLiteral("/c/11.vantorelle"), QStringLiteral("/c/10.vantorelle") }));
    recent.clear();
    EXPECT_TRUE(recent.all().isEmpty());
}

} // namespace
} // namespace vt
