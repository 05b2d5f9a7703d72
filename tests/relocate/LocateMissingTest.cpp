#include "relocate/LocateMissing.h"
#include "relocate/StopFlag.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace vt {
namespace {

using LocateMissing::Candidate;
using LocateMissing::Match;
using LocateMissing::Target;

PlistDate at(double seconds)
{
    return PlistDate { seconds };
}

Candidate file(const QString& path, std::optional<qint64> size, std::optional<double> modified = std::nullopt,
    std::optional<double> created = std::nullopt)
{
    Candidate c;
    c.path = path;
    c.name = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    c.size = size;
    if (modified)
        c.modified = at(*modified);
    if (created)
        c.created = at(*created);
    return c;
}

Target wanted(const QString& name, std::optional<qint64> size, std::optional<double> modified = std::nullopt,
    std::optional<double> created = std::nullopt)
{
    Target t;
    t.id = QUuid::createUuid();
    t.name = name;
    t.size = size;
    if (modified)
        t.modified = at(*modified);
    if (created)
        t.created = at(*created);
    return t;
}

struct MatchCase {
    const char* what;
    Target target;
    QList<Candidate> candidates;
    QSet<QString> inCatalog;
    Match expected;
};

TEST(LocateMissingMatch, VerdictOfOneTarget)
{
    const QString decomposed = QStringLiteral("Cafe\u0301.jpg");
    const QString precomposed = QStringLiteral("caf\u00E9.JPG");
    const QList<MatchCase> cases {
        { "no known size is never found", wanted("a.jpg", std::nullopt), { file("/f/a.jpg", 10) }, {},
            Match::notFound() },
        { "a candidate without a size matches nothing", wanted("a.jpg", 10, 100),
            { file("/f/a.jpg", std::nullopt, 100) }, {}, Match::notFound() },
        { "name compared without case", wanted("IMG_0001.JPG", 10), { file("/f/img_0001.jpg", 10) }, {},
            Match::byName("/f/img_0001.jpg") },
        { "name compared precomposed", wanted(decomposed, 10), { file("/f/" + precomposed, 10) }, {},
            Match::byName("/f/" + precomposed) },
        { "same name, other size, no date: not found", wanted("a.jpg", 10, 100),
            { file("/f/a.jpg", 11, 100) }, {}, Match::notFound() },
        { "two free files of the name and size", wanted("a.jpg", 10),
            { file("/f/z/a.jpg", 10), file("/f/b/a.jpg", 10) }, {},
            Match::several({ "/f/b/a.jpg", "/f/z/a.jpg" }) },
        { "all same-name files catalogued: the first in scan order", wanted("a.jpg", 10),
            { file("/f/z/a.jpg", 10), file("/f/b/a.jpg", 10) }, { "/f/z/a.jpg", "/f/b/a.jpg" },
            Match::alreadyInCatalog("/f/z/a.jpg") },
        { "one free among catalogued", wanted("a.jpg", 10),
            { file("/f/z/a.jpg", 10), file("/f/b/a.jpg", 10) }, { "/f/z/a.jpg" },
            Match::byName("/f/b/a.jpg") },
        { "modified exactly 2.0 s apart is renamed", wanted("a.jpg", 10, 100), { file("/f/b.jpg", 10, 102) },
            {}, Match::renamed({ "/f/b.jpg" }) },
        { "modified 2.001 s apart is not", wanted("a.jpg", 10, 100), { file("/f/b.jpg", 10, 102.001) }, {},
            Match::notFound() },
        { "modified 10 s apart, created 1 s apart", wanted("a.jpg", 10, 100, 50),
            { file("/f/b.jpg", 10, 110, 51) }, {}, Match::renamed({ "/f/b.jpg" }) },
        { "renamed leaves out catalogued files", wanted("a.jpg", 10, 100),
            { file("/f/c.jpg", 10, 100), file("/f/b.jpg", 10, 100) }, { "/f/c.jpg" },
            Match::renamed({ "/f/b.jpg" }) },
        { "renamed lists ascending", wanted("a.jpg", 10, 100),
            { file("/f/c.jpg", 10, 100), file("/f/b.jpg", 10, 101) }, {},
            Match::renamed({ "/f/b.jpg", "/f/c.jpg" }) },
        { "no date known: not renamed", wanted("a.jpg", 10), { file("/f/b.jpg", 10, 100) }, {},
            Match::notFound() },
    };
    for (const MatchCase& c : cases) {
        const auto verdicts = LocateMissing::match({ c.target }, c.candidates, c.inCatalog);
        ASSERT_EQ(verdicts.size(), 1) << c.what;
        EXPECT_EQ(verdicts.value(c.target.id), c.expected) << c.what;
    }
}

TEST(LocateMissingMatch, OneFileClaimedByTwoItemsIsForTheUser)
{
    const Target first = wanted("a.jpg", 10);
    const Target second = wanted("A.JPG", 10);
    const Target other = wanted("b.jpg", 20);
    const QList<Candidate> files { file("/f/a.jpg", 10), file("/f/b.jpg", 20) };
    const auto verdicts = LocateMissing::match({ first, second, other }, files, {});
    EXPECT_EQ(verdicts.value(first.id), Match::several({ "/f/a.jpg" }));
    EXPECT_EQ(verdicts.value(second.id), Match::several({ "/f/a.jpg" }));
    EXPECT_EQ(verdicts.value(other.id), Match::byName("/f/b.jpg"));
}

TEST(LocateMissingMatch, ANameMatchStandsBesideAnotherItemsList)
{
    const Target byName = wanted("p.jpg", 10, 100);
    const Target renamed = wanted("q.jpg", 10, 100);
    const auto verdicts = LocateMissing::match({ byName, renamed }, { file("/f/p.jpg", 10, 100) }, {});
    EXPECT_EQ(verdicts.value(byName.id), Match::byName("/f/p.jpg"));
    EXPECT_EQ(verdicts.value(renamed.id), Match::renamed({ "/f/p.jpg" }));
    EXPECT_TRUE(LocateMissing::match({}, { file("/f/p.jpg", 10) }, {}).isEmpty());
}

TEST(LocateMissingSummary, Sentences)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                d = QUuid::createUuid();
    struct Case {
        QHash<QUuid, Match> verdicts;
        int total;
        int sameDrive;
        QString expected;
    };
    QHash<QUuid, Match> many;
    for (int i = 0; i < 1204; ++i)
        many.insert(QUuid::createUuid(), Match::byName("/x"));
    const QList<Case> cases {
        { { { a, Match::byName("/p") }, { b, Match::renamed({ "/q" }) }, { c, Match::notFound() } }, 3, 0,
            "Found 2 of 3 items in \u201CPhotos\u201D. 1 is ready to reconnect. 1 needs you to choose a file "
            "(Review All\u2026). 1 was not found." },
        { {}, 0, 0, "Found 0 of 0 items in \u201CPhotos\u201D." },
        { {}, 1, 1, "Found 1 of 1 item in \u201CPhotos\u201D. 1 is ready to reconnect." },
        { { { a, Match::several({ "/p" }) }, { b, Match::several({ "/p" }) },
              { c, Match::alreadyInCatalog("/r") }, { d, Match::alreadyInCatalog("/s") } },
            4, 0,
            "Found 2 of 4 items in \u201CPhotos\u201D. 2 need you to choose a file (Review All\u2026). 2 "
            "files are "
            "already in the catalog." },
        { { { a, Match::notFound() }, { b, Match::notFound() }, { c, Match::alreadyInCatalog("/r") } }, 3, 0,
            "Found 0 of 3 items in \u201CPhotos\u201D. 2 were not found. 1 file is already in the catalog." },
        { many, 1300, 0, "Found 1,204 of 1,300 items in \u201CPhotos\u201D. 1,204 are ready to reconnect." },
    };
    for (const Case& k : cases)
        EXPECT_EQ(
            LocateMissing::summary(k.verdicts, k.total, k.sameDrive, QStringLiteral("Photos")), k.expected);
    QLocale::setDefault(QLocale::system());
}

// A folder tree made by the test.
struct Tree {
    Tree() { EXPECT_TRUE(dir.isValid()); }
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    void make(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString full = path(relative);
        QDir().mkpath(full.left(full.lastIndexOf(QLatin1Char('/'))));
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

QSet<QString> namesOf(const QList<Candidate>& found)
{
    QSet<QString> names;
    for (const Candidate& c : found)
        names.insert(c.name);
    return names;
}

TEST(LocateMissingList, TakesMediaFilesAndSkipsWhatIsNotWalked)
{
    Tree tree;
    tree.make("a.jpg", "12345");
    tree.make("sub/B.JPG");
    tree.make("sub/deeper/c.mov");
    tree.make("sub/notes.txt");
    tree.make(".hidden/d.jpg");
    tree.make("sub/.e.jpg");
    tree.make("Old.vantorelle/f.jpg");
    QDir().mkpath(tree.path("folder.jpg"));
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path("a.jpg")).constData(),
                  QFile::encodeName(tree.path("link.jpg")).constData()),
        0);
    StopFlag stop;
    QList<int> reports;
    const auto found
        = LocateMissing::list(tree.dir.path(), { "jpg", "mov" }, stop, [&](int n) { reports.append(n); });
    EXPECT_EQ(namesOf(found), (QSet<QString> { "a.jpg", "B.JPG", "c.mov" }));
    EXPECT_EQ(reports, QList<int> { 3 });
    for (const Candidate& c : found) {
        if (c.name == QLatin1String("a.jpg")) {
            EXPECT_EQ(c.path, tree.path("a.jpg"));
            EXPECT_EQ(c.size, 5);
            EXPECT_TRUE(c.modified.has_value());
        }
    }
}

TEST(LocateMissingList, ModificationDateIsTheFilesOwn)
{
    Tree tree;
    tree.make("a.jpg");
    struct utimbuf times {
        1'000'000'000, 1'000'000'000
    };
    ASSERT_EQ(::utime(QFile::encodeName(tree.path("a.jpg")).constData(), &times), 0);
    StopFlag stop;
    const auto found = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [](int) {});
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(found.first().modified);
    EXPECT_DOUBLE_EQ(found.first().modified->secondsSince2001, 1'000'000'000.0 - 978307200.0);
}

TEST(LocateMissingList, ReportsEvery200EntriesAndStopsThere)
{
    Tree tree;
    // 450 counted entries: 9 folders and 441 files.
    for (int i = 0; i < 441; ++i)
        tree.make(QStringLiteral("f%1/p%2.jpg").arg(i % 9).arg(i));
    StopFlag stop;
    QList<int> reports;
    auto found = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [&](int n) { reports.append(n); });
    EXPECT_EQ(found.size(), 441);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), 441);

    reports.clear();
    found = LocateMissing::list(tree.dir.path(), {}, stop, [&](int n) { reports.append(n); });
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(reports, (QList<int> { 0, 0, 0 }));

    stop.set();
    reports.clear();
    found = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [&](int n) { reports.append(n); });
    EXPECT_LT(found.size(), 200);
    EXPECT_GT(found.size(), 150);
    EXPECT_EQ(reports, QList<int> { int(found.size()) });

    reports.clear();
    EXPECT_TRUE(
        LocateMissing::list(tree.path("none"), { "jpg" }, stop, [&](int n) { reports.append(n); }).isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
} // namespace vt
