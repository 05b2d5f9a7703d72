#include "grid/TileFileMarks.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::TileFileMarks;

namespace {

using Note = std::optional<FileNote::Kind>;

} // namespace

TEST(TileFileMarksTest, FramesFadesAndBadges)
{
    struct Case {
        const char* name;
        State state;
        bool red;
        bool dimmed;
        std::optional<Badge> badge;
    };
    const QList<Case> cases {
        { "fine", {}, false, false, std::nullopt },
        { "missing", { true, false, Note() }, true, false, Badge { QStringLiteral("\u26A0"), Tint::red } },
        { "replaced", { false, true, Note() }, true, false, Badge { QStringLiteral("\u21C4"), Tint::red } },
        { "in the Trash", { false, false, FileNote::Kind::inTrash }, true, true,
            Badge { QStringLiteral("\u2716"), Tint::orange } },
        { "offline", { false, false, FileNote::Kind::offline }, true, true,
            Badge { QStringLiteral("\u23CF"), Tint::grey } },
        { "in the cloud only", { false, false, FileNote::Kind::cloudOnly }, false, false,
            Badge { QStringLiteral("\u2601"), Tint::blue } },
        { "changed on disk", { false, false, FileNote::Kind::changed }, false, false,
            Badge { QStringLiteral("\u270E"), Tint::placeholder } },
        // Missing outranks its note: framed, not faded, the missing badge.
        { "missing and offline", { true, false, FileNote::Kind::offline }, true, false,
            Badge { QStringLiteral("\u26A0"), Tint::red } },
        { "replaced and in the Trash", { false, true, FileNote::Kind::inTrash }, true, false,
            Badge { QStringLiteral("\u21C4"), Tint::red } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRed(c.state), c.red) << c.name;
        EXPECT_EQ(isDimmed(c.state), c.dimmed) << c.name;
        EXPECT_EQ(badge(c.state), c.badge) << c.name;
    }
}

TEST(TileFileMarksTest, StateOfAnItemReadsTheThreeSets)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QSet<QUuid> missing { a };
    const QSet<QUuid> changed { b };
    const QHash<QUuid, FileNote> notes { { b, FileNote::inTrash() } };
    const State first = of(a, missing, changed, notes);
    EXPECT_TRUE(first.missing);
    EXPECT_FALSE(first.changed);
    EXPECT_EQ(first.note, std::nullopt);
    const State second = of(b, missing, changed, notes);
    EXPECT_FALSE(second.missing);
    EXPECT_TRUE(second.changed);
    EXPECT_EQ(second.note, FileNote::Kind::inTrash);
    const State none = of(QUuid::createUuid(), missing, changed, notes);
    EXPECT_FALSE(isRed(none));
    EXPECT_EQ(badge(none), std::nullopt);
}

TEST(TileFileMarksTest, ChangesStayInTheCatalogForFilesThatCannotHoldThem)
{
    struct Case {
        const char* extension;
        bool cantShow;
        bool catalogOnly;
    };
    const QList<Case> cases {
        { "jpg", false, false },
        { "heic", false, false },
        { "dng", false, false },
        { "jpg", true, true }, // a file that cannot be shown is never written
        { "cr2", false, true },
        { "mp4", false, true },
        { "", false, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(savesInCatalogOnly(QString::fromLatin1(c.extension), c.cantShow), c.catalogOnly)
            << c.extension;
}
