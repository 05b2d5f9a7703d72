#include "grid/TileBadges.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::TileBadges;

namespace {

const QRectF kPicture(6, 6, 160, 160);

QList<Kind> kinds(const QList<Badge>& badges)
{
    QList<Kind> list;
    for (const Badge& b : badges)
        list << b.kind;
    return list;
}

} // namespace

TEST(TileBadgesTest, WhichBadgesShow)
{
    const TileDetails both = TileDetails::fileName | TileDetails::locationBadge | TileDetails::clockBadge;
    struct Case {
        const char* name;
        Facts facts;
        QList<Kind> shown;
    };
    const QList<Case> cases {
        { "nothing to tell", { both, false, false, false, false }, {} },
        { "a location, badge on", { both, true, false, false, false }, { Kind::location } },
        { "a location, badge off", { TileDetails::fileName, true, false, false, false }, {} },
        { "an uncertain time, badge on", { both, false, true, false, false }, { Kind::clock } },
        { "an uncertain time, badge off", { TileDetails::locationBadge, false, true, false, false }, {} },
        { "a file state", { TileDetails::fileName, false, false, true, false }, { Kind::file } },
        { "catalog only", { TileDetails::fileName, false, false, false, true }, { Kind::catalogOnly } },
        { "catalog only, hidden",
            { TileDetails::fileName | TileDetails::hideCatalogOnlyBadge, false, false, false, true }, {} },
        { "all four", { both, true, true, true, true },
            { Kind::location, Kind::clock, Kind::file, Kind::catalogOnly } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds(of(kPicture, c.facts)), c.shown) << c.name;
}

TEST(TileBadgesTest, EachCornerAndItsTip)
{
    const Facts all { TileDetails::locationBadge | TileDetails::clockBadge, true, true, true, true };
    const QList<Badge> badges = of(kPicture, all);
    const struct {
        Kind kind;
        QRectF rect;
        const char* tip;
    } expected[] = {
        { Kind::location, QRectF(10, 10, 20, 20), "Has a location" },
        { Kind::clock, QRectF(10, 142, 20, 20), "The capture time is uncertain" },
        // The file badge's words are the tile's own tip.
        { Kind::file, QRectF(142, 10, 20, 20), "" },
        { Kind::catalogOnly, QRectF(76, 10, 20, 20), "Changes are saved in the catalog only" },
    };
    ASSERT_EQ(badges.size(), 4);
    for (qsizetype i = 0; i < badges.size(); ++i) {
        EXPECT_EQ(badges[i].kind, expected[i].kind) << i;
        EXPECT_EQ(badges[i].rect, expected[i].rect) << i;
        EXPECT_EQ(tip(badges[i].kind), QString::fromLatin1(expected[i].tip)) << i;
        EXPECT_EQ(at(badges, badges[i].rect.center()), badges[i]) << i;
    }
    // Between the badges, and on the picture's middle, there is none.
    EXPECT_EQ(at(badges, QPointF(50, 20)), std::nullopt);
    EXPECT_EQ(at(badges, kPicture.center()), std::nullopt);
    EXPECT_EQ(at({}, QPointF(20, 20)), std::nullopt);
}
