/*
 * Exercises the keeping of replaced catalogs against a real directory tree below a temporary data
 * home. A test hands PreviousCopies::make() a small plist with an identifier, a name, a package
 * path and a date, then lists the backups folder and reads back the catalog.plist kept inside the
 * resulting package. Lookups are checked by tagging folders through Identity and asking for the
 * backup that belongs to them. The last test replaces fsync through DurableWrite to see what
 * survives a failed flush. The fixture redirects XDG_DATA_HOME first, because the backups folder
 * is derived from it.
 */
#include "catalog/PreviousCopies.h"
#include "catalog/Identity.h"
#include "platform/DurableWrite.h"
#include "platform/ExtendedAttributes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

using namespace vt;
using test::TempFolder;

namespace {

class PreviousCopiesTest : public ::testing::Test {
protected:
    // Numbers the files (file-1.plist, file-2.plist), so the source of one make() is not
    // overwritten by the source of the next within a test.
    QString catalogFile(const QByteArray& bytes)
    {
        const QString path = home.file(QStringLiteral("file-%1.plist").arg(++m_files));
        home.write(QFileInfo(path).fileName(), bytes);
        return path;
    }
    // Hidden entries are listed too, so a dot-named temporary folder left behind would break an
    // exact comparison with the expected names.
    QStringList backups() const
    {
        return QDir(PreviousCopies::folder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // A file that cannot be opened reads as empty bytes, so a missing backup shows up as a
    // mismatch with the expected text and not as a crash.
    QByteArray backupBytes(const QString& name) const
    {
        QFile file(PreviousCopies::folder() + QLatin1Char('/') + name + QStringLiteral("/catalog.plist"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must be declared before dataHome, whose initialiser reads home.path(). Members are destroyed
    // in reverse, so the override ends before the folder object goes.
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    // The 40 seconds matter: they leave room to add 10 without leaving the minute 18:05.
    const QDateTime july3 { QDate(2024, 7, 3), QTime(18, 5, 40) };
    int m_files = 0;
};

TEST_F(PreviousCopiesTest, NameCarriesTheDateOfTheReplacedFile)
{
    // Seconds are dropped from the name and a dot separates hours and minutes, so 18:05:40 becomes
    // 18.05.
    EXPECT_EQ(PreviousCopies::baseName(QStringLiteral("Holiday"), july3),
        QStringLiteral("Holiday - backup (2024-07-03 18.05)"));
    EXPECT_EQ(PreviousCopies::folder(), home.path() + QStringLiteral("/Vantorelle/Catalog Backups"));
}

TEST_F(PreviousCopiesTest, SameMinuteReplacesInPlaceAnotherDayMovesAndRemovesTheEarlier)
{
    const QString package = home.file(QStringLiteral("Holiday.vantorelle"));
    PreviousCopies::make(
        catalogFile("one"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3);
    // 18:05:40 plus 10 seconds is 18:05:50, which gives the same name. Since the identifier is the
    // same too, the backup is overwritten under that name and gets no number.
    PreviousCopies::make(
        catalogFile("two"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3.addSecs(10));
    ASSERT_EQ(backups(), QStringList { QStringLiteral("Holiday - backup (2024-07-03 18.05).vantorelle") });
    EXPECT_EQ(backupBytes(backups().first()), "two");

    // A day later the name differs, so this backup lands beside the earlier one. The comparison
    // with a one-element list is what shows that the earlier one was then removed.
    PreviousCopies::make(
        catalogFile("three"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3.addDays(1));
    ASSERT_EQ(backups(), QStringList { QStringLiteral("Holiday - backup (2024-07-04 18.05).vantorelle") });
    EXPECT_EQ(backupBytes(backups().first()), "three");
}

TEST_F(PreviousCopiesTest, TwoCatalogsWithOneNameAndMinuteGetTwoBackups)
{
    // Name and minute agree but the identifiers differ, so the second catalog must not take over
    // the first one's backup; it gets the suffix 2 instead.
    PreviousCopies::make(catalogFile("a"), QStringLiteral("A"), QStringLiteral("Holiday"),
        home.file("a/Holiday.vantorelle"), july3);
    PreviousCopies::make(catalogFile("b"), QStringLiteral("B"), QStringLiteral("Holiday"),
        home.file("b/Holiday.vantorelle"), july3);
    // entryList() sorts by name, and a space sorts before a dot, so the numbered backup comes
    // first here although it was made second.
    EXPECT_EQ(backups(),
        (QStringList { QStringLiteral("Holiday - backup (2024-07-03 18.05) 2.vantorelle"),
            QStringLiteral("Holiday - backup (2024-07-03 18.05).vantorelle") }));
    EXPECT_EQ(backupBytes(QStringLiteral("Holiday - backup (2024-07-03 18.05) 2.vantorelle")), "b");
}

TEST_F(PreviousCopiesTest, FindMatchesByIdentifierElseByOriginalPath)
{
    const QString withID = home.file(QStringLiteral("With.vantorelle"));
    const QString without = home.file(QStringLiteral("Without.vantorelle"));
    QDir().mkpath(withID);
    QDir().mkpath(without);
    Identity::set(QStringLiteral("ID-W"), withID, Identity::catalogIDKey);
    // The recorded paths are crossed on purpose: the backup of ID-W names the other package as its
    // original, and the backup of ID-O names this one. A lookup of withID by path would therefore
    // return the "Without" backup, and only a match by identifier returns "With".
    PreviousCopies::make(catalogFile("w"), QStringLiteral("ID-W"), QStringLiteral("With"), without, july3);
    PreviousCopies::make(catalogFile("o"), QStringLiteral("ID-O"), QStringLiteral("Without"), withID, july3);
    // The package with an identifier never falls back to the path.
    EXPECT_EQ(PreviousCopies::find(withID),
        PreviousCopies::folder() + QStringLiteral("/With - backup (2024-07-03 18.05).vantorelle"));
    // This package has no identifier yet, so its path decides, and that path was recorded with the
    // backup of ID-W.
    EXPECT_EQ(PreviousCopies::find(without),
        PreviousCopies::folder() + QStringLiteral("/With - backup (2024-07-03 18.05).vantorelle"));
    // Once the package has an identifier that no backup carries, the result is empty, even though
    // its path still matches a backup.
    Identity::set(QStringLiteral("ID-none"), without, Identity::catalogIDKey);
    EXPECT_EQ(PreviousCopies::find(without), std::nullopt);
}

TEST_F(PreviousCopiesTest, CapitalExtensionCountsAndTemporaryFoldersAreSkipped)
{
    const QString folder = PreviousCopies::folder();
    QDir().mkpath(folder + QStringLiteral("/Old.VANTORELLE"));
    QDir().mkpath(folder + QStringLiteral("/.vantorelle-saving-X.vantorelle"));
    // The temporary folder carries the very identifier looked for, so only its name can keep it
    // out of the result.
    Identity::set(QStringLiteral("ID"), folder + QStringLiteral("/.vantorelle-saving-X.vantorelle"),
        Identity::catalogIDKey);
    EXPECT_EQ(PreviousCopies::findByCatalogID(QStringLiteral("ID")), std::nullopt);
    Identity::set(QStringLiteral("ID"), folder + QStringLiteral("/Old.VANTORELLE"), Identity::catalogIDKey);
    EXPECT_EQ(
        PreviousCopies::findByCatalogID(QStringLiteral("ID")), folder + QStringLiteral("/Old.VANTORELLE"));
}

TEST_F(PreviousCopiesTest, InBackupsOnlyDirectlyInsideTheFolder)
{
    const QString folder = PreviousCopies::folder();
    EXPECT_TRUE(PreviousCopies::isInBackups(folder + QStringLiteral("/X.vantorelle")));
    // The path is cleaned before the comparison: "./sub/../X.vantorelle" comes down to
    // "X.vantorelle" directly in the folder. Neither sub nor X.vantorelle is created here, so the
    // answer does not depend on their existence.
    EXPECT_TRUE(PreviousCopies::isInBackups(folder + QStringLiteral("/./sub/../X.vantorelle")));
    EXPECT_FALSE(PreviousCopies::isInBackups(folder + QStringLiteral("/sub/X.vantorelle")));
    EXPECT_FALSE(PreviousCopies::isInBackups(std::nullopt));
    EXPECT_FALSE(PreviousCopies::isInBackups(home.file(QStringLiteral("X.vantorelle"))));
}

TEST_F(PreviousCopiesTest, AttributeWithInvalidUTF8ReadsWithReplacementCharacters)
{
    const QString path = home.file(QStringLiteral("attr"));
    home.write(QStringLiteral("attr"), "x");
    // The byte 0xFF cannot occur in UTF-8, so it decodes to one U+FFFD while the two letters
    // before it are kept.
    ExtendedAttributes::set(path, QString::fromLatin1(Identity::catalogIDKey), QByteArray("ab\xff", 3));
    EXPECT_EQ(Identity::get(path, Identity::catalogIDKey), QStringLiteral("ab\uFFFD"));
    // After a null string is set, get() reports no value at all and not an empty string.
    Identity::set(QString(), path, Identity::catalogIDKey);
    EXPECT_EQ(Identity::get(path, Identity::catalogIDKey), std::nullopt);
}

} // namespace

// The attempts after the first use the next day's date, so a wrongly accepted copy would show at
// once as a changed name in the listing.
TEST_F(PreviousCopiesTest, AFailedCopyOrFlushKeepsTheEarlierBackupAndLeavesNoTemporaryFolder)
{
    const QString package = home.file(QStringLiteral("Holiday.vantorelle"));
    PreviousCopies::make(
        catalogFile("one"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3);
    const QStringList first { QStringLiteral("Holiday - backup (2024-07-03 18.05).vantorelle") };
    ASSERT_EQ(backups(), first);

    // The file to copy is gone.
    PreviousCopies::make(home.file(QStringLiteral("gone.plist")), QStringLiteral("ID1"),
        QStringLiteral("Holiday"), package, july3.addDays(1));
    EXPECT_EQ(backups(), first);
    EXPECT_EQ(backupBytes(first.first()), "one");

    // The copy does not reach the disk: the older backup must not go.
    {
        DurableWrite::SysCalls calls;
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        // Holds only to the end of this block, so the make() after it flushes with the real call
        // again.
        DurableWrite::ScopedSysCalls failing(calls);
        PreviousCopies::make(
            catalogFile("two"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3.addDays(1));
    }
    // The exact match also rules out a leftover temporary folder, since backups() includes hidden
    // entries.
    EXPECT_EQ(backups(), first);
    EXPECT_EQ(backupBytes(first.first()), "one");

    // Flushed, it takes the older one's place.
    PreviousCopies::make(
        catalogFile("three"), QStringLiteral("ID1"), QStringLiteral("Holiday"), package, july3.addDays(1));
    ASSERT_EQ(backups(), QStringList { QStringLiteral("Holiday - backup (2024-07-04 18.05).vantorelle") });
    EXPECT_EQ(backupBytes(backups().first()), "three");
}
