#include "relocate/LocateReviewModel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using LocateMissing::Match;

LocateRow row(const QString& path, Match match, bool sameDrive = false)
{
    return { ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg")), std::move(match), sameDrive, {} };
}

struct Review {
    Review()
        : sameDrive(row("/old/s.jpg", Match::byName("/elsewhere/s.jpg"), true))
        , byName(row("/old/a.jpg", Match::byName("/Photos/2019/Trip/a.jpg")))
        , renamed(row("/old/r.jpg", Match::renamed({ "/Photos/2019/r2.jpg" })))
        , severalRenamed(row("/old/t.jpg", Match::renamed({ "/Photos/2019/t1.jpg", "/Photos/2019/t2.jpg" })))
        , several(row("/old/p.jpg", Match::several({ "/Photos/2019/x/p.jpg", "/Photos/2019/y/p.jpg" })))
        , already(row("/old/q.jpg", Match::alreadyInCatalog("/Photos/2019/q.jpg")))
        , missing(row("/old/n.jpg", Match::notFound()))
        , model({ sameDrive, byName, renamed, severalRenamed, several, already, missing }, {},
              QStringLiteral("/Photos/2019"))
    {
    }
    QUuid id(const LocateRow& r) const { return r.asset.id(); }
    LocateRow sameDrive, byName, renamed, severalRenamed, several, already, missing;
    LocateReviewModel model;
};

TEST(LocateReviewModel, StartsWithNameMatchesTickedAndRenamedChosen)
{
    Review r;
    EXPECT_EQ(r.model.ticked(), (QSet<QUuid> { r.id(r.sameDrive), r.id(r.byName) }));
    EXPECT_EQ(r.model.choice(r.id(r.renamed)), QStringLiteral("/Photos/2019/r2.jpg"));
    EXPECT_EQ(r.model.choice(r.id(r.severalRenamed)), QStringLiteral("/Photos/2019/t1.jpg"));
    EXPECT_FALSE(r.model.choice(r.id(r.several)));
    EXPECT_FALSE(r.model.choice(r.id(r.already)));
    EXPECT_EQ(r.model.chosen(),
        (QHash<QUuid, QString> {
            { r.id(r.sameDrive), "/elsewhere/s.jpg" }, { r.id(r.byName), "/Photos/2019/Trip/a.jpg" } }));
}

TEST(LocateReviewModel, SelectAllTicksWhatHasAFile)
{
    Review r;
    r.model.selectAll();
    EXPECT_EQ(r.model.ticked(),
        (QSet<QUuid> { r.id(r.sameDrive), r.id(r.byName), r.id(r.renamed), r.id(r.severalRenamed) }));
    r.model.deselectAll();
    EXPECT_TRUE(r.model.ticked().isEmpty());
    EXPECT_TRUE(r.model.chosen().isEmpty());
    EXPECT_TRUE(r.model.choice(r.id(r.renamed)));
}

TEST(LocateReviewModel, PickingTicksAndChoosingNothingTakesTheRowOut)
{
    Review r;
    r.model.choose(r.id(r.several), QStringLiteral("/Photos/2019/y/p.jpg"));
    EXPECT_TRUE(r.model.ticked().contains(r.id(r.several)));
    EXPECT_TRUE(r.model.reconnectable(r.several));
    EXPECT_EQ(r.model.chosen().value(r.id(r.several)), QStringLiteral("/Photos/2019/y/p.jpg"));
    r.model.choose(r.id(r.several), std::nullopt);
    EXPECT_TRUE(r.model.ticked().contains(r.id(r.several)));
    EXPECT_FALSE(r.model.reconnectable(r.several));
    EXPECT_FALSE(r.model.chosen().contains(r.id(r.several)));
    EXPECT_FALSE(r.model.reconnectable(r.already));
    EXPECT_FALSE(r.model.reconnectable(r.missing));
}

TEST(LocateReviewModel, AFilePickedTwiceGoesToTheFirstRow)
{
    Review r;
    r.model.choose(r.id(r.renamed), QStringLiteral("/Photos/2019/Trip/a.jpg"));
    const auto chosen = r.model.chosen();
    EXPECT_EQ(chosen.value(r.id(r.byName)), QStringLiteral("/Photos/2019/Trip/a.jpg"));
    EXPECT_FALSE(chosen.contains(r.id(r.renamed)));
    EXPECT_EQ(chosen.size(), 2);
}

TEST(LocateReviewModel, ShortPathsAndStatuses)
{
    Review r;
    struct Case {
        QString root, path, expected;
    };
    const QList<Case> cases {
        { "/Volumes/Photos/2019", "/Volumes/Photos/2019/Trip/a.jpg", "2019/Trip" },
        { "/Volumes/Photos/2019", "/Volumes/Photos/2019/a.jpg", "2019" },
        { "/Volumes/Photos/2019", "/Volumes/Photos/20190/a.jpg", "/Volumes/Photos/20190" },
        { "/Volumes/Photos/2019", "/elsewhere/a.jpg", "/elsewhere" },
        { "/", "/a.jpg", "/" },
        { "/", "/home/me/a.jpg", "/home/me" },
    };
    for (const Case& c : cases) {
        const LocateReviewModel model({}, {}, c.root);
        EXPECT_EQ(model.shortPath(c.path), c.expected) << qPrintable(c.root + " " + c.path);
    }
    EXPECT_EQ(r.model.status(r.sameDrive), QStringLiteral("Found on the same drive"));
    EXPECT_EQ(r.model.status(r.byName), QStringLiteral("Same name and size"));
    EXPECT_EQ(r.model.status(r.renamed), QStringLiteral("Probably renamed (same size and date)"));
    EXPECT_EQ(r.model.status(r.severalRenamed), QStringLiteral("Probably renamed: choose one"));
    EXPECT_EQ(r.model.status(r.several), QStringLiteral("2 possible files: choose one"));
    EXPECT_EQ(r.model.status(r.already), QStringLiteral("Already in the catalog"));
    EXPECT_EQ(r.model.status(r.missing), QStringLiteral("Not found"));
}

TEST(LocateReviewModel, LabelNamesTheFileItsFolderSizeAndDate)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LocateMissing::Candidate c;
    c.path = QStringLiteral("/Photos/2019/Trip/a.jpg");
    c.name = QStringLiteral("a.jpg");
    c.size = 2'500'000;
    c.created = PlistDate::fromDateTime(QDateTime::currentDateTime());
    const LocateReviewModel model({}, { { c.path, c } }, QStringLiteral("/Photos/2019"));
    const QString label = model.label(c.path);
    EXPECT_TRUE(label.startsWith(QStringLiteral("a.jpg - 2019/Trip \u00B7 2.5 MB \u00B7 ")))
        << qPrintable(label);
    EXPECT_EQ(
        label.size(), QStringLiteral("a.jpg - 2019/Trip \u00B7 2.5 MB \u00B7 yyyy-MM-dd HH:mm:ss").size());
    EXPECT_EQ(model.label(QStringLiteral("/Photos/b.jpg")), QStringLiteral("b.jpg - /Photos"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace vt
