/*
 * Checks how RulesFolder opens a folder of compiled time zone files, learns its release and date,
 * and hands out zones by name. Most tests build a Root, a temporary folder filled by zic, and pass
 * its path to RulesFolder::open(), which gives null when the folder cannot be used; zone() does
 * the same for a single name. The order of calls matters where the cache is tested, since a folder
 * object keeps its first answer for a name. Two tests read the system's own rules instead and need
 * them installed.
 */
#include "timezones/RulesFolder.h"

#include "ZicFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace vt {
namespace {

using Kind = RulesFolder::Kind;

// Etc/UTC is there because a folder with neither Etc/UTC nor UTC is refused. Europe/Test stays one
// hour ahead of UTC, so its offset is 3600 at any instant.
const QByteArray kZones = "Zone Etc/UTC 0 - UTC\n"
                          "Zone Europe/Test 1:00 - CET\n";

// A root folder whose "zoneinfo" holds zic's output and, when given, "+VERSION".
struct Root {
    test::TempFolder folder;
    QString zoneinfo() const { return folder.file(QStringLiteral("zoneinfo")); }

    // A null version leaves "+VERSION" out altogether. The pointer is only read in here, so what
    // it points to need not outlive the constructor.
    explicit Root(const QByteArray* version = nullptr, const QByteArray& source = kZones)
    {
        QDir().mkpath(zoneinfo());
        test::compileZones(zoneinfo(), source);
        if (version)
            writeFile(QStringLiteral("+VERSION"), *version);
    }

    // Makes the folders in between, so a name such as "Big/Over" works, and replaces a file that
    // is already there. A failed ASSERT_ returns from this function only, and the calling test
    // goes on.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = zoneinfo() + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives the same empty bytes as an empty one, so callers check
    // isEmpty() before they build on the result.
    QByteArray zoneBytes(const QString& name) const
    {
        QFile file(zoneinfo() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST(RulesFolderTest, OpensWithAReleaseName)
{
    const QByteArray version = "2024b\n";
    Root root(&version);
    // open() takes the folder above "zoneinfo", not "zoneinfo" itself.
    const auto folder = RulesFolder::open(root.folder.path(), Kind::builtIn);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->version(), QStringLiteral("2024b"));
    EXPECT_EQ(folder->kind(), Kind::builtIn);
    EXPECT_EQ(folder->zoneinfo(), root.zoneinfo());
    ASSERT_TRUE(folder->date());
    // When no date is passed in, the last change of the file that names the release serves as the
    // date.
    EXPECT_EQ(*folder->date(), QFileInfo(root.zoneinfo() + QStringLiteral("/+VERSION")).lastModified());

    const QDateTime given = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // A date passed to open() wins over that of the file.
    const auto dated = RulesFolder::open(root.folder.path(), Kind::savedCopy, given);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->date(), given);

    const auto paris = folder->zone(QStringLiteral("Europe/Test"));
    ASSERT_TRUE(paris);
    EXPECT_EQ(paris->name, QStringLiteral("Europe/Test"));
    EXPECT_EQ(paris->offsetAtUTC(0), 3600);
    EXPECT_FALSE(folder->zone(QStringLiteral("Europe/Missing")));
}

TEST(RulesFolderTest, RefusesUnusableFolders)
{
    struct Case {
        const char* what;
        // nullopt means that no "+VERSION" is written.
        std::optional<QByteArray> version;
        QByteArray source;
        bool opens;
    };
    // White space at both ends is dropped before the text is judged, but a capital letter is not
    // turned into a small one. The byte 0xFF never occurs in UTF-8.
    const Case cases[] = {
        { "year only", QByteArray("2024\n"), kZones, false },
        { "capital letter", QByteArray("2024B"), kZones, false },
        { "not UTF-8", QByteArray("2024b\xff"), kZones, false },
        { "white space around", QByteArray(" \t2024bc\r\n\n"), kZones, true },
        { "neither Etc/UTC nor UTC", QByteArray("2024b"), "Zone Europe/Test 1:00 - CET\n", false },
        { "UTC only", QByteArray("2024b"), "Zone UTC 0 - UTC\n", true },
        { "no release file", std::nullopt, kZones, false },
    };
    for (const Case& c : cases) {
        Root root(c.version ? &*c.version : nullptr, c.source);
        EXPECT_EQ(RulesFolder::open(root.folder.path(), Kind::builtIn) != nullptr, c.opens) << c.what;
    }
    EXPECT_FALSE(RulesFolder::open(QStringLiteral("/nonexistent/place"), Kind::builtIn));
}

TEST(RulesFolderTest, ReleaseFromTheFirstLineOfTzdataZi)
{
    struct Case {
        const char* what;
        QByteArray zi;
        const char* version; // empty: refused
    };
    // Only the first line counts. In "other first line" the right text stands on the second line
    // and does not help.
    const Case cases[] = {
        { "Debian's layout", "# version 2025b\n# ddeps backzone\nR d 1916 o - Jun 14 23s 1 S\n", "2025b" },
        { "one line without line feed", "# version 2023c", "2023c" },
        { "not a release name", "# version 2025\n", "" },
        { "other first line", "# ddeps\n# version 2025b\n", "" },
        { "empty", "", "" },
    };
    for (const Case& c : cases) {
        // Without a version there is no "+VERSION", so tzdata.zi is the one place the release can
        // come from.
        Root root;
        root.writeFile(QStringLiteral("tzdata.zi"), c.zi);
        const auto folder = RulesFolder::open(root.folder.path(), Kind::macOS);
        if (*c.version == '\0') {
            EXPECT_FALSE(folder) << c.what;
            continue;
        }
        ASSERT_TRUE(folder) << c.what;
        EXPECT_EQ(folder->version(), QString::fromLatin1(c.version)) << c.what;
        // The date follows the file that the release was read from.
        EXPECT_EQ(folder->date(), QFileInfo(root.zoneinfo() + QStringLiteral("/tzdata.zi")).lastModified());
    }

    // A release file, when there is one, is the one that counts.
    const QByteArray version = "2020a";
    Root both(&version);
    both.writeFile(QStringLiteral("tzdata.zi"), "# version 2025b\n");
    const auto folder = RulesFolder::open(both.folder.path(), Kind::macOS);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->version(), QStringLiteral("2020a"));
}

TEST(RulesFolderTest, OpensTheSystemRules)
{
    const auto folder = RulesFolder::open(RulesFolder::macOSLatest(), Kind::macOS);
    ASSERT_TRUE(folder) << "is the tzdata package installed?";
    QFile zi(QStringLiteral("/usr/share/zoneinfo/tzdata.zi"));
    ASSERT_TRUE(zi.open(QIODevice::ReadOnly));
    // The expected text comes from the installed file itself, so the test holds for whatever
    // release the machine has.
    EXPECT_EQ(QByteArray("# version ") + folder->version().toLatin1(), zi.readLine().trimmed());
    EXPECT_EQ(folder->zoneinfo(), QStringLiteral("/usr/share/zoneinfo"));
    for (const char* name : { "Europe/Paris", "America/New_York", "Asia/Tokyo", "Australia/Lord_Howe",
             "America/Argentina/Buenos_Aires", "Etc/GMT+5" })
        EXPECT_TRUE(folder->zone(QString::fromLatin1(name))) << name;
    // Names under Etc count hours west of Greenwich: "GMT+5" is five hours behind UTC, -5 * 3600 =
    // -18000.
    EXPECT_EQ(folder->zone(QStringLiteral("Etc/GMT+5"))->offsetAtUTC(0), -18000);
}

TEST(RulesFolderTest, SafeNames)
{
    struct Case {
        QString name;
        bool safe;
    };
    // A name has 1 to 64 characters. Dots are refused wherever they stand, which rules out ".." as
    // a path step as well. The last row matters for a check by regular expression: "$" also
    // matches before a final line feed and would let this name pass.
    const Case cases[] = {
        { QStringLiteral("America/Argentina/Buenos_Aires"), true },
        { QStringLiteral("Etc/GMT+5"), true },
        { QStringLiteral("Etc/GMT-14"), true },
        { QString(64, u'a'), true },
        { QString(65, u'a'), false },
        { QString(), false },
        { QStringLiteral("Europe/../Etc/UTC"), false },
        { QStringLiteral("a..b"), false },
        { QStringLiteral("/etc/localtime"), false },
        { QStringLiteral("Europe/Z\u00fcrich"), false },
        { QStringLiteral("Europe/Paris.bak"), false },
        { QStringLiteral("Europe/New York"), false },
        { QStringLiteral("Europe\\Paris"), false },
        { QStringLiteral("Etc/UTC\n"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulesFolder::isSafeName(c.name), c.safe) << c.name.toStdString();
}

TEST(RulesFolderTest, UnsafeNamesNeverReachTheFiles)
{
    const QByteArray version = "2024b";
    Root root(&version);
    const auto folder = RulesFolder::open(root.folder.path(), Kind::builtIn);
    ASSERT_TRUE(folder);
    // The bytes of a valid zone, so a refusal below cannot come from bad content.
    const QByteArray utc = root.zoneBytes(QStringLiteral("Etc/UTC"));
    ASSERT_FALSE(utc.isEmpty());
    // Real files under unsafe names: only the name check keeps them out.
    for (const QString& name : { QString(65, u'a'), QStringLiteral("Etc/\u00fc"), QStringLiteral("Etc/U.C"),
             QStringLiteral("Etc/U C") }) {
        root.writeFile(name, utc);
        EXPECT_FALSE(folder->zone(name)) << name.toStdString();
    }
    // Handed to the file system, this path and the next would both lead to the real Etc/UTC file.
    // The last check shows that the file can be read under its proper name.
    EXPECT_FALSE(folder->zone(QStringLiteral("Etc/../Etc/UTC")));
    EXPECT_FALSE(folder->zone(root.zoneinfo() + QStringLiteral("/Etc/UTC")));
    EXPECT_TRUE(folder->zone(QStringLiteral("Etc/UTC")));
}

TEST(RulesFolderTest, SizeLimitAndCache)
{
    const QByteArray version = "2024b";
    Root root(&version);
    const auto folder = RulesFolder::open(root.folder.path(), Kind::builtIn);
    ASSERT_TRUE(folder);
    const QByteArray zone = root.zoneBytes(QStringLiteral("Europe/Test"));
    ASSERT_FALSE(zone.isEmpty());
    // Bytes after the data are allowed, so padding makes a valid file of any size.
    const auto padded = [&](qsizetype size) { return zone + QByteArray(size - zone.size(), '\0'); };
    // The limit itself is still allowed: a file of exactly kMaxZoneFileSize bytes is read, and one
    // byte more gives null.
    root.writeFile(QStringLiteral("Big/Exact"), padded(RulesFolder::kMaxZoneFileSize));
    root.writeFile(QStringLiteral("Big/Over"), padded(RulesFolder::kMaxZoneFileSize + 1));
    EXPECT_TRUE(folder->zone(QStringLiteral("Big/Exact")));
    EXPECT_FALSE(folder->zone(QStringLiteral("Big/Over")));
    // Asked here so that the answer is kept before the file is removed below. Without this call
    // the later question would be the first one and find no file.
    EXPECT_TRUE(folder->zone(QStringLiteral("Europe/Test")));

    // Answers stay as first given, absent ones too, whatever happens on disk.
    root.writeFile(QStringLiteral("Big/Over"), zone);
    EXPECT_FALSE(folder->zone(QStringLiteral("Big/Over")));
    ASSERT_TRUE(QFile::remove(root.zoneinfo() + QStringLiteral("/Europe/Test")));
    EXPECT_TRUE(folder->zone(QStringLiteral("Europe/Test")));
    // A fresh folder object sees the files as they are now.
    const auto fresh = RulesFolder::open(root.folder.path(), Kind::builtIn);
    // The cache belongs to the object, so for a new one the answers swap: "Big/Over" is now short
    // enough, and Europe/Test is gone.
    EXPECT_TRUE(fresh->zone(QStringLiteral("Big/Over")));
    EXPECT_FALSE(fresh->zone(QStringLiteral("Europe/Test")));
}

TEST(RulesFolderTest, OnlyRegularFilesAreRead)
{
    const QByteArray version = "2024b";
    Root root(&version);
    const auto folder = RulesFolder::open(root.folder.path(), Kind::builtIn);
    ASSERT_TRUE(folder);
    // A FIFO must not stall the reader, and a folder is no zone.
    const QString fifo = root.zoneinfo() + QStringLiteral("/Etc/Pipe");
    // Opening a FIFO for reading normally waits until someone opens it for writing, which nobody
    // does here. A plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(folder->zone(QStringLiteral("Etc/Pipe")));
    EXPECT_FALSE(folder->zone(QStringLiteral("Etc")));
    // The first bytes are right, but a TZif header takes 44 bytes and this text has 22.
    root.writeFile(QStringLiteral("Etc/Garbage"), "TZif2 but nothing more");
    EXPECT_FALSE(folder->zone(QStringLiteral("Etc/Garbage")));
    // Links are followed, as the system's folder is full of them.
    ASSERT_TRUE(QFile::link(
        root.zoneinfo() + QStringLiteral("/Europe/Test"), root.zoneinfo() + QStringLiteral("/Europe/Link")));
    EXPECT_TRUE(folder->zone(QStringLiteral("Europe/Link")));
}

TEST(RulesFolderTest, ManyThreadsAskAtOnce)
{
    const auto folder = RulesFolder::open(RulesFolder::macOSLatest(), Kind::macOS);
    ASSERT_TRUE(folder);
    const QStringList names = { QStringLiteral("Europe/Paris"), QStringLiteral("Asia/Tokyo"),
        QStringLiteral("America/New_York"), QStringLiteral("No/Such") };
    std::vector<std::thread> threads;
    // Gets its full size before the first thread starts and keeps it, so each thread can append to
    // its own inner vector without a lock. What the threads put to the test is the folder they
    // share.
    std::vector<std::vector<std::shared_ptr<const ZoneRules>>> answers(8);
    for (size_t i = 0; i < answers.size(); ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs. The
        // references hold because the threads are joined before the function ends.
        threads.emplace_back([&, i] {
            for (const QString& name : names)
                answers[i].push_back(folder->zone(name));
        });
    }
    // The answers may be read only after join(), which also makes the writes of each thread
    // visible here.
    for (auto& thread : threads)
        thread.join();
    for (size_t n = 0; n < size_t(names.size()); ++n) {
        for (const auto& answer : answers) {
            // Index 3 is "No/Such", which must be null for every thread.
            EXPECT_EQ(answer[n] != nullptr, n != 3);
            if (answer[n]) {
                // Compares the rules and not the pointers, so threads may hold separate objects
                // with the same content.
                EXPECT_EQ(*answer[n], *answers[0][n]);
            }
        }
    }
}

TEST(RulesFolderTest, ReleaseNames)
{
    // A release name is four digits and one to three small letters, with nothing before or after
    // them.
    for (const char* name : { "2024b", "2024bc", "2024bcd", "1999z" })
        EXPECT_TRUE(RulesFolder::isVersion(QString::fromLatin1(name))) << name;
    for (const char* name :
        { "2024", "2024B", "2024bcde", "12024a", "2024-b", "202a", "", "2024b ", "v2024b" })
        EXPECT_FALSE(RulesFolder::isVersion(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(RulesFolder::isVersion(QStringLiteral("2024\u00e9")));
    // "2024" in Arabic-Indic digits. QChar::isDigit() accepts these, so the check has to ask for
    // ASCII digits.
    EXPECT_FALSE(RulesFolder::isVersion(QStringLiteral("\u0662\u0660\u0662\u0664b")));

    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    // The year decides first, then the number of letters, then the letters. So 2024aa is newer
    // than 2024z, although plain text order would put it before. A name is not newer than itself,
    // and a release is newer than text that is not a release name.
    const Case cases[] = {
        { "2024a", "2023z", true },
        { "2023z", "2024a", false },
        { "2024a", "2024a", false },
        { "2024b", "2024a", true },
        { "2024a", "2024b", false },
        { "2024aa", "2024b", true },
        { "2024aa", "2024z", true },
        { "2024b", "2024aa", false },
        { "2024ab", "2024aa", true },
        { "2024a", "junk", true },
        { "junk", "2024a", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulesFolder::isNewer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer)
            << c.a << " than " << c.b;
}

TEST(RulesFolderTest, KindTexts)
{
    // The texts are fixed to the letter, with U+2019 as the apostrophe, because kindFromRawValue()
    // has to find the kind again from exactly this text.
    EXPECT_EQ(RulesFolder::rawValue(Kind::builtIn), QStringLiteral("Vantorelle\u2019s own"));
    EXPECT_EQ(RulesFolder::rawValue(Kind::macOS), QStringLiteral("the system\u2019s"));
    EXPECT_EQ(RulesFolder::rawValue(Kind::savedCopy), QStringLiteral("a saved copy of the system\u2019s"));
    for (Kind kind : { Kind::builtIn, Kind::macOS, Kind::savedCopy })
        EXPECT_EQ(RulesFolder::kindFromRawValue(RulesFolder::rawValue(kind)), kind);
    // The name of the enumerator is not one of the texts and gives no kind.
    EXPECT_FALSE(RulesFolder::kindFromRawValue(QStringLiteral("macOS")));
}

} // namespace
} // namespace vt
