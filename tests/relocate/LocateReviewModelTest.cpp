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

TEST(LocateReviewModel, AFileAnotherTickedRowHoldsCannotBePicked)
{
    Review r;
    r.model.choose(r.id(r.renamed), QStringLiteral("/Photos/2019/Trip/a.jpg"));
    const auto chosen = r.model.chosen();
    EXPECT_EQ(chosen.value(r.id(r.byName)), QStringLiteral("/Photos/2019/Trip/a.jpg"));
    EXPECT_FALSE(chosen.contains(r.id(r.renamed)));
    EXPECT_EQ(chosen.size(), 2);
    // The row stays as it was: its own file, not ticked.
    EXPECT_EQ(r.model.choice(r.id(r.renamed)), QStringLiteral("/Photos/2019/r2.jpg"));
    EXPECT_FALSE(r.model.ticked().contains(r.id(r.renamed)));
    EXPECT_EQ(r.model.takenBy(r.id(r.renamed), QStringLiteral("/Photos/2019/Trip/a.jpg")), r.id(r.byName));
    EXPECT_EQ(r.model.offer(r.id(r.renamed), QStringLiteral("/Photos/2019/Trip/a.jpg")),
        QStringLiteral("a.jpg - 2019/Trip (taken by \u201Ca.jpg\u201D)"));
    EXPECT_EQ(r.model.offer(r.id(r.byName), QStringLiteral("/Photos/2019/Trip/a.jpg")),
        QStringLiteral("a.jpg - 2019/Trip"));
}

// A file that another row found by its name or on its drive is that row's: a
// row that can only guess is not offered it, and is not found when nothing
// else is left.
TEST(LocateReviewModel, FilesOtherRowsFoundAreNotOfferedToGuesses)
{
    const QString p1 = "/Photos/moved/IMG_0001.JPG", p2 = "/Photos/moved/IMG_0002.JPG",
                  p3 = "/Photos/moved/IMG_0003.JPG", p4 = "/Photos/moved/IMG_0004.JPG",
                  s = "/elsewhere/s.jpg";
    struct Case {
        const char* what;
        Match guess;
        Match expected;
        const char* status;
    };
    const QList<Case> cases {
        { "renamed: the files the name rows found drop out", Match::renamed({ p1, p2, p3 }),
            Match::renamed({ p3 }), "Probably renamed (same size and date)" },
        { "renamed: nothing left", Match::renamed({ p1, p2 }), Match::notFound(), "Not found" },
        { "renamed: a same-drive file drops out", Match::renamed({ s, p3, p4 }), Match::renamed({ p3, p4 }),
            "Probably renamed: choose one" },
        { "several: a name row's file drops out", Match::several({ p1, p3, p4 }), Match::several({ p3, p4 }),
            "2 possible files: choose one" },
        { "renamed: nothing taken", Match::renamed({ p3, p4 }), Match::renamed({ p3, p4 }),
            "Probably renamed: choose one" },
        { "already in the catalog stays", Match::alreadyInCatalog(p1), Match::alreadyInCatalog(p1),
            "Already in the catalog" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LocateRow one = row("/old/IMG_0001.JPG", Match::byName(p1));
        const LocateRow two = row("/old/IMG_0002.JPG", Match::byName(p2));
        const LocateRow same = row("/old/s.jpg", Match::byName(s), true);
        // The guessing row comes first: it must not take a file from the rows below.
        const LocateRow guess = row("/old/IMG_0022.JPG", c.guess);
        const LocateReviewModel model({ guess, one, two, same }, {}, QStringLiteral("/Photos"));
        const LocateRow& shown = model.rows().at(0);
        EXPECT_EQ(shown.match, c.expected);
        EXPECT_EQ(model.status(shown), QString::fromLatin1(c.status));
        const QStringList offered = LocateReviewModel::pickerPaths(shown);
        for (const QString& taken : { p1, p2, s })
            EXPECT_FALSE(offered.contains(taken)) << qPrintable(taken);

        LocateReviewModel all({ guess, one, two, same }, {}, QStringLiteral("/Photos"));
        all.selectAll();
        const QHash<QUuid, QString> chosen = all.chosen();
        EXPECT_EQ(chosen.value(one.asset.id()), p1);
        EXPECT_EQ(chosen.value(two.asset.id()), p2);
        EXPECT_EQ(chosen.value(same.asset.id()), s);
        EXPECT_EQ(chosen.size(), all.ticked().size());
    }
}

// Whatever the user ticks and picks, a file goes to one ticked row, and every
// ticked row that has a file counts in Reconnect.
TEST(LocateReviewModel, EveryTickedRowWithAFileCounts)
{
    const QString q1 = "/Photos/q1.jpg", q2 = "/Photos/q2.jpg";
    const LocateRow first = row("/old/r1.jpg", Match::renamed({ q1, q2 }));
    const LocateRow second = row("/old/r2.jpg", Match::renamed({ q1 }));
    LocateReviewModel model({ first, second }, {}, QStringLiteral("/Photos"));
    const QUuid a = first.asset.id(), b = second.asset.id();
    const auto counted = [&] {
        int ticked = 0;
        for (const LocateRow& r : model.rows())
            if (model.ticked().contains(r.asset.id()) && model.reconnectable(r))
                ++ticked;
        return ticked;
    };

    // Both guess q1: the upper row takes it, the lower one cannot be ticked.
    model.selectAll();
    EXPECT_EQ(model.ticked(), QSet<QUuid> { a });
    EXPECT_FALSE(model.reconnectable(second));
    EXPECT_EQ(model.offer(b, q1), QStringLiteral("q1.jpg - Photos (taken by \u201Cr1.jpg\u201D)"));
    model.setTicked(b, true);
    EXPECT_FALSE(model.ticked().contains(b));
    EXPECT_EQ(model.chosen().size(), counted());

    // The upper row picks its other file: q1 is free for the lower one.
    model.choose(a, q2);
    EXPECT_TRUE(model.reconnectable(second));
    model.setTicked(b, true);
    EXPECT_EQ(model.chosen(), (QHash<QUuid, QString> { { a, q2 }, { b, q1 } }));
    EXPECT_EQ(model.chosen().size(), counted());

    // Now q1 is the lower row's: the upper row cannot take it back.
    model.choose(a, q1);
    EXPECT_EQ(model.choice(a), q2);
    EXPECT_EQ(model.chosen().size(), 2);

    // Unticked, a row holds nothing.
    model.setTicked(b, false);
    EXPECT_FALSE(model.takenBy(a, q1));
    model.choose(a, q1);
    EXPECT_EQ(model.chosen(), (QHash<QUuid, QString> { { a, q1 } }));
    EXPECT_FALSE(model.reconnectable(second));
    EXPECT_EQ(model.chosen().size(), counted());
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
