#include "relocate/LocateMissing.h"
#include "relocate/StopFlag.h"
#include "support/DeepTree.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
        EXPECT_EQ(LocateMissing::summary(k.verdicts, k.total, k.sameDrive, QStringLiteral("Photos"), 0),
            k.expected);
    QLocale::setDefault(QLocale::system());
}

TEST(LocateMissingSummary, FoldersThatCouldNotBeReadAreToldLast)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const struct {
        QHash<QUuid, Match> verdicts;
        int total;
        int sameDrive;
        int unreadable;
        QString expected;
    } cases[] = {
        { { { a, Match::notFound() } }, 1, 0, 1,
            "Found 0 of 1 item in \u201CPhotos\u201D. 1 was not found. 1 folder could not be read." },
        { { { a, Match::alreadyInCatalog("/r") }, { b, Match::byName("/p") } }, 3, 1, 1204,
            "Found 2 of 3 items in \u201CPhotos\u201D. 2 are ready to reconnect. 1 file is already in the "
            "catalog. 1,204 folders could not be read." },
        { {}, 0, 0, 2, "Found 0 of 0 items in \u201CPhotos\u201D. 2 folders could not be read." },
    };
    for (const auto& k : cases)
        EXPECT_EQ(
            LocateMissing::summary(k.verdicts, k.total, k.sameDrive, QStringLiteral("Photos"), k.unreadable),
            k.expected);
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
    const auto found = LocateMissing::list(tree.dir.path(), { "jpg", "mov" }, stop, [&](int n) {
        reports.append(n);
    }).found;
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
    const auto found = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [](int) {}).found;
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
    auto found
        = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [&](int n) { reports.append(n); }).found;
    EXPECT_EQ(found.size(), 441);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), 441);

    reports.clear();
    found = LocateMissing::list(tree.dir.path(), {}, stop, [&](int n) { reports.append(n); }).found;
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(reports, (QList<int> { 0, 0, 0 }));

    stop.set();
    reports.clear();
    found = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [&](int n) { reports.append(n); }).found;
    EXPECT_LT(found.size(), 200);
    EXPECT_GT(found.size(), 150);
    EXPECT_EQ(reports, QList<int> { int(found.size()) });

    reports.clear();
    const LocateMissing::Scan none
        = LocateMissing::list(tree.path("none"), { "jpg" }, stop, [&](int n) { reports.append(n); });
    EXPECT_TRUE(none.found.isEmpty());
    EXPECT_EQ(none.unreadableFolders, 1);
    EXPECT_TRUE(reports.isEmpty());
}

// The descriptors this process holds now.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Nests `levels` folders named "d" below `top`, made through descriptors so
// that they may go deeper than a path can name; a photo at each depth of
// `photos`, and beside it at each depth of `forks` a folder "s" with a photo,
// made before the "d" there. The photos' paths.
QStringList nest(const QString& top, int levels, const QSet<int>& photos, const QSet<int>& forks)
{
    const auto touch = [](int fd, const QByteArray& name) {
        const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return file >= 0 && ::write(file, "x", 1) == 1 && ::close(file) == 0;
    };
    QStringList made;
    QString path = top;
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 1; depth <= levels && fd >= 0; ++depth) {
        const int inner
            = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = inner;
        path += QStringLiteral("/d");
        const QByteArray name = "p" + QByteArray::number(depth) + ".jpg";
        if (photos.contains(depth) && fd >= 0 && touch(fd, name))
            made << path + QLatin1Char('/') + QString::fromLatin1(name);
        if (forks.contains(depth) && fd >= 0 && ::mkdirat(fd, "s", 0755) == 0) {
            const int side = ::openat(fd, "s", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (side >= 0 && touch(side, "s" + name))
                made << path + QStringLiteral("/s/s") + QString::fromLatin1(name);
            ::close(side);
        }
    }
    if (fd < 0)
        return {};
    ::close(fd);
    return made;
}

// A path below `root` told short: the number of "d" levels, then the rest.
QString shortForm(const QString& root, const QString& path)
{
    if (!path.startsWith(root + QLatin1Char('/')))
        return path;
    const QString below = path.sliced(root.size());
    int levels = 0;
    qsizetype at = 0;
    while (QStringView(below).sliced(at).startsWith(u"/d/")) {
        ++levels;
        at += 2;
    }
    return QString::number(levels) + below.sliced(at);
}

TEST(LocateMissingList, ATreeDeeperThanTheDescriptorLimitAndThanPathsGoIsWalkedWhole)
{
    Tree tree;
    tree.make("top.jpg");
    tree.make("side/b.jpg");
    const QString root = tree.dir.path();
    struct Cleanup {
        QString root;
        ~Cleanup() { test::DeepTree::remove(root, "d"); }
    } cleanup { root };
    QStringList expected = nest(root, 3000, { 1, 200, 1000, 2040, 2999, 3000 }, { 500, 2500 });
    ASSERT_EQ(expected.size(), 8);
    // The deepest photos lie past what a path can name.
    ASSERT_GT(QFile::encodeName(expected.last()).size(), PATH_MAX);
    expected << tree.path("top.jpg") << tree.path("side/b.jpg");
    for (QString& path : expected)
        path = shortForm(root, path);
    std::sort(expected.begin(), expected.end());

    // Room for a few more descriptors than are open now, far fewer than the levels.
    const int before = openDescriptors();
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit tight = limit;
    tight.rlim_cur = rlim_t(before + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    StopFlag stop;
    const LocateMissing::Scan scan = LocateMissing::list(root, { "jpg" }, stop, [](int) {});
    ::setrlimit(RLIMIT_NOFILE, &limit);

    QStringList paths;
    for (const Candidate& c : scan.found)
        paths << shortForm(root, c.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(scan.unreadableFolders, 0);
    EXPECT_EQ(openDescriptors(), before);
}

TEST(LocateMissingList, PhotosBesideTheSubfolderAreFoundOnTheWayBackFromPastWhatPathsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::DeepTree tree(dir.path(), 10000, { 10, 500, 2000, 5000, 9999 });
    ASSERT_TRUE(tree.made());
    ASSERT_GT(QFile::encodeName(tree.photos().last()).size(), PATH_MAX);

    StopFlag stop;
    const LocateMissing::Scan scan = LocateMissing::list(dir.path(), { "jpg" }, stop, [](int) {});

    QStringList paths;
    for (const Candidate& c : scan.found)
        paths << shortForm(dir.path(), c.path);
    QStringList expected;
    for (const QString& path : tree.photos())
        expected << shortForm(dir.path(), path);
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(scan.unreadableFolders, 0);
}

// Root reads every folder: run as an ordinary user by the test below.
TEST(LocateMissingList, FoldersThatCannotBeReadAreCounted)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    Tree tree;
    tree.make("a.jpg");
    tree.make("locked/x.jpg");
    tree.make("open/b.jpg");
    tree.make("open/shut/y.jpg");
    tree.make("open/shut/inner/z.jpg");
    const QStringList shut { tree.path("locked"), tree.path("open/shut") };
    for (const QString& folder : shut)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
    struct Reopen {
        QStringList folders;
        ~Reopen()
        {
            for (const QString& folder : folders)
                ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
    } reopen { shut };

    StopFlag stop;
    QList<int> reports;
    LocateMissing::Scan scan
        = LocateMissing::list(tree.dir.path(), { "jpg" }, stop, [&](int n) { reports.append(n); });
    EXPECT_EQ(namesOf(scan.found), (QSet<QString> { "a.jpg", "b.jpg" }));
    EXPECT_EQ(scan.unreadableFolders, 2);
    EXPECT_EQ(reports, QList<int> { 2 });

    // The locked folder chosen itself.
    reports.clear();
    scan = LocateMissing::list(tree.path("locked"), { "jpg" }, stop, [&](int n) { reports.append(n); });
    EXPECT_TRUE(scan.found.isEmpty());
    EXPECT_EQ(scan.unreadableFolders, 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST(LocateMissingAsUserTest, FoldersThatCannotBeReadAreCountedForAnOrdinaryUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    EXPECT_TRUE(user.run({ QStringLiteral("LocateMissingList.FoldersThatCannotBeReadAreCounted") }));
}

} // namespace
} // namespace vt
