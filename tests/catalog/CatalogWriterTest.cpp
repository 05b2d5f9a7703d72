/*
 * Saves catalogs into a temporary package with CatalogWriter::writeInPlace and checks what is on
 * disk afterwards, both when the save succeeds and when a step of it fails. The fixture builds the
 * package, and job() describes a usual save together with the stamp of the catalog as it is at
 * that moment. Faults and traces come in through CatalogWriter::Calls, whose replaced members
 * mostly pass on to the real system call. Taken together the tests pin an order: leftovers,
 * encoding, pictures, catalog, and only then deletions and the backup.
 */
#include "catalog/CatalogWriter.h"
#include "catalog/CatalogChangedElsewhere.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "platform/DocumentError.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace vt;
using test::TempFolder;

namespace {

// Only the call that makes the previous file is replaced; the other members keep the defaults of
// Calls.
CatalogWriter::Calls linkCalls(std::function<int(int, const char*, const char*)> link)
{
    CatalogWriter::Calls calls;
    calls.link = std::move(link);
    return calls;
}

// A package with a catalog.plist, a thumbnail and the backups folder under a
// private data home.
class CatalogWriterTest : public ::testing::Test {
public:
    // The catalog's date is set last, because writing the file would bring it back to now.
    void SetUp() override
    {
        package = home.file(QStringLiteral("Trips.vantorelle"));
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        writeBytes(catalogPath(), "old catalog");
        writeBytes(thumb(QStringLiteral("A.jpg")), "old A");
        // Day-old file, so the backup's name has a known date.
        setAge(catalogPath(), 86400);
    }

    QString catalogPath() const { return package + QStringLiteral("/catalog.plist"); }
    QString thumb(const QString& name) const { return package + QStringLiteral("/Thumbnails/") + name; }

    // Returns void because a fatal gtest assertion returns from the function it stands in. A
    // failure here ends this helper, not the test that called it.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The marker keeps a file that is not there apart from an empty one, so comparing with old
    // bytes also proves that the file exists.
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // lutimes dates a link itself and not the file it leads to. Fractions of a second are set to
    // zero.
    static void setAge(const QString& path, int seconds)
    {
        const time_t then = time(nullptr) - seconds;
        struct timeval times[2] = { { then, 0 }, { then, 0 } };
        ASSERT_EQ(::lutimes(path.toUtf8().constData(), times), 0);
    }
    // lstat does not follow links, so a dangling link counts as existing.
    static bool exists(const QString& path)
    {
        struct stat st { };
        return ::lstat(path.toUtf8().constData(), &st) == 0;
    }
    // Names starting with the temporary prefix in the package and its thumbnails.
    QStringList temporaries() const
    {
        QStringList found;
        // Both folders are searched, since catalog and pictures get their temporary names in the
        // folder they end up in. Hidden entries are listed too, in case the prefix makes them so.
        for (const QString& folder : { package, package + QStringLiteral("/Thumbnails") }) {
            const QStringList names
                = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& name : names)
                if (name.startsWith(QLatin1String(CatalogWriter::temporaryPrefix)))
                    found << name;
        }
        return found;
    }
    // The folder is asked for at each call and follows the XDG_DATA_HOME then in force. A folder
    // that does not exist gives an empty list, so no backup and no folder look the same here.
    QStringList backups() const
    {
        return QDir(PreviousCopies::folder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The writes and the delete touch different names, so a test can tell which of the two steps
    // was reached. The stamp is taken when job() is called: a test that changes the catalog
    // afterwards has to reset or renew it, or the save is refused.
    CatalogWriteFiles job(bool previous = true) const
    {
        CatalogWriteFiles files;
        files.thumbWrites.insert(QStringLiteral("B.jpg"), "new B");
        files.thumbWrites.insert(QStringLiteral("C.jpg"), "new C");
        files.thumbDeletes = { QStringLiteral("A.jpg") };
        files.makePreviousCopy = previous;
        files.catalogID = QStringLiteral("CAT-1");
        files.catalogName = QStringLiteral("Trips");
        files.expected = CatalogStamp::of(package);
        return files;
    }
    // The encoder holds its own copy of the bytes, so it may be called after the argument is gone.
    static CatalogWriter::Encoder bytes(const QByteArray& value)
    {
        return [value] { return value; };
    }

    TempFolder home;
    // Declared after home, whose path it needs. Members are destroyed in reverse order, so the
    // variable is put back before the folder goes.
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    QString package;
};

TEST_F(CatalogWriterTest, SuccessfulWritePutsEverythingInPlaceAndMakesTheBackup)
{
    const auto stamp = CatalogWriter::writeInPlace(job(), package, bytes("new catalog"));
    EXPECT_EQ(readBytes(catalogPath()), "new catalog");
    ASSERT_TRUE(stamp);
    // The returned stamp must be that of the file now in place, so that a caller can give it as
    // the expected stamp of the next save.
    EXPECT_EQ(stamp, CatalogStamp::of(package));
    EXPECT_EQ(readBytes(thumb(QStringLiteral("B.jpg"))), "new B");
    EXPECT_EQ(readBytes(thumb(QStringLiteral("C.jpg"))), "new C");
    EXPECT_FALSE(exists(thumb(QStringLiteral("A.jpg"))));
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_FALSE(exists(package + QStringLiteral("/previous.plist")));
    EXPECT_EQ(Identity::get(package, Identity::catalogIDKey), QStringLiteral("CAT-1"));

    const QStringList made = backups();
    ASSERT_EQ(made.size(), 1);
    // The backup is named after the date of the catalog it holds, not after the moment of the
    // save. SetUp made that file a day old, so a name with today's date would be wrong.
    const QDateTime dayBefore = QDateTime::currentDateTime().addSecs(-86400);
    EXPECT_EQ(made.first(),
        PreviousCopies::baseName(QStringLiteral("Trips"), dayBefore) + QStringLiteral(".vantorelle"));
    const QString backup = PreviousCopies::folder() + QLatin1Char('/') + made.first();
    EXPECT_EQ(readBytes(backup + QStringLiteral("/catalog.plist")), "old catalog");
    // The backup holds the catalog alone; pictures are not copied into it.
    EXPECT_EQ(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("catalog.plist") });
    EXPECT_EQ(Identity::get(backup, Identity::catalogIDKey), QStringLiteral("CAT-1"));
    EXPECT_EQ(Identity::get(backup, Identity::originalPathKey), package);
}

TEST_F(CatalogWriterTest, ThumbnailsFolderIsMadeOnlyWhenThereIsSomethingToPutInIt)
{
    QDir(package + QStringLiteral("/Thumbnails")).removeRecursively();
    CatalogWriteFiles none = job(false);
    // The delete of A.jpg is still in the job, so this also shows that a delete alone does not
    // bring the folder back.
    none.thumbWrites.clear();
    CatalogWriter::writeInPlace(none, package, bytes("x"));
    EXPECT_FALSE(exists(package + QStringLiteral("/Thumbnails")));
    CatalogWriteFiles some = job(false);
    some.expected.reset();
    CatalogWriter::writeInPlace(some, package, bytes("y"));
    EXPECT_EQ(readBytes(thumb(QStringLiteral("B.jpg"))), "new B");
}

TEST_F(CatalogWriterTest, AThumbnailBothWrittenAndDeletedEndsUpRemoved)
{
    // B.jpg is now in both sets. Deletions come after the new files are in place, so the delete
    // wins, while C.jpg shows that the writes did take place.
    CatalogWriteFiles files = job(false);
    files.thumbDeletes << QStringLiteral("B.jpg");
    CatalogWriter::writeInPlace(files, package, bytes("x"));
    EXPECT_FALSE(exists(thumb(QStringLiteral("B.jpg"))));
    EXPECT_TRUE(exists(thumb(QStringLiteral("C.jpg"))));
}

TEST_F(CatalogWriterTest, ChangedStampInSizeOrDateAloneIsRefusedBeforeAnythingIsWritten)
{
    for (int variant = 0; variant < 2; ++variant) {
        CatalogWriteFiles files = job();
        // Each round changes one half of the stamp and leaves the other true, so a check of size
        // alone or date alone would let one of them through. The remainder keeps the nanoseconds
        // in their range: 999999999 becomes 0.
        if (variant == 0)
            files.expected->size += 1;
        else
            files.expected->modifiedNanoseconds = (files.expected->modifiedNanoseconds + 1) % 1000000000;
        files.changedBy = QStringLiteral("Ann’s computer");
        try {
            CatalogWriter::writeInPlace(files, package, bytes("new"));
            FAIL() << "written despite a changed stamp";
        } catch (const CatalogChangedElsewhere& refused) {
            EXPECT_EQ(refused.description(),
                QStringLiteral(
                    "“Trips” was not saved because it was changed on Ann’s computer after you opened it."));
        }
        // The old catalog, the picture due for deletion and the empty backups folder together show
        // that the refusal came before the first change.
        EXPECT_EQ(readBytes(catalogPath()), "old catalog");
        EXPECT_TRUE(exists(thumb(QStringLiteral("A.jpg"))));
        EXPECT_FALSE(exists(thumb(QStringLiteral("B.jpg"))));
        EXPECT_TRUE(temporaries().isEmpty());
        EXPECT_TRUE(backups().isEmpty());
    }
}

TEST_F(CatalogWriterTest, WithoutExpectedStampAChangedFileIsOverwritten)
{
    CatalogWriteFiles files = job(false);
    // Written after job() took its stamp, so the save would be refused if the stamp were not reset
    // on the next line.
    writeBytes(catalogPath(), "someone else");
    files.expected.reset();
    CatalogWriter::writeInPlace(files, package, bytes("ours"));
    EXPECT_EQ(readBytes(catalogPath()), "ours");
    EXPECT_EQ(CatalogChangedElsewhere(QStringLiteral("T"), std::nullopt).description(),
        QStringLiteral(
            "“T” was not saved because it was changed on another computer or by another user after you "
            "opened it."));
}

TEST_F(CatalogWriterTest, LeftoversOlderThanTenMinutesGoYoungerOnesStay)
{
    const QString prefix = QLatin1String(CatalogWriter::temporaryPrefix);
    writeBytes(package + QLatin1Char('/') + prefix + QStringLiteral("old-catalog.plist"), "x");
    // The limit is 600 seconds. This file is one second past it and the next one a second short,
    // with a little room left for the time the test takes.
    setAge(package + QLatin1Char('/') + prefix + QStringLiteral("old-catalog.plist"), 601);
    writeBytes(thumb(prefix + QStringLiteral("young.jpg")), "x");
    setAge(thumb(prefix + QStringLiteral("young.jpg")), 599);
    // A dangling link has no date of its own: it counts as ancient.
    ASSERT_EQ(::symlink("/nonexistent", (thumb(prefix + QStringLiteral("link"))).toUtf8().constData()), 0);
    setAge(thumb(prefix + QStringLiteral("link")), 0);
    writeBytes(package + QStringLiteral("/other.txt"), "x");
    setAge(package + QStringLiteral("/other.txt"), 5000);

    // The file other.txt is far older than the limit but lacks the prefix, so age alone must not
    // remove it.
    CatalogWriter::removeLeftovers(package, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(exists(package + QLatin1Char('/') + prefix + QStringLiteral("old-catalog.plist")));
    EXPECT_TRUE(exists(thumb(prefix + QStringLiteral("young.jpg"))));
    EXPECT_TRUE(exists(package + QStringLiteral("/other.txt")));
}

TEST_F(CatalogWriterTest, QuietWriteMakesNoPreviousFileAndTouchesNoBackup)
{
    const CatalogWriter::Calls calls = linkCalls([](int, const char*, const char*) -> int {
        // Being called at all is the failure. The error is still returned so that the save can run
        // to its end and the other checks are made.
        ADD_FAILURE() << "a previous file was made";
        errno = EPERM;
        return -1;
    });
    CatalogWriter::writeInPlace(job(false), package, bytes("quiet"), calls);
    EXPECT_EQ(readBytes(catalogPath()), "quiet");
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(CatalogWriterTest, MissingPackageOrCatalogIsNoSuchFile)
{
    // The first path has no package at all; the second is a package whose catalog.plist is removed
    // just before the save. Both must be reported with the package's path, not that of the file
    // inside.
    for (const QString& path : { home.file(QStringLiteral("Gone.vantorelle")), package }) {
        if (path == package) {
            QFile::remove(catalogPath());
        }
        try {
            CatalogWriter::writeInPlace(job(false), path, bytes("x"));
            FAIL();
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.domain, QLatin1String(DocumentError::fileDomain));
            EXPECT_EQ(error.code, DocumentError::noSuchFile);
            EXPECT_EQ(error.filePath, path);
        }
    }
    EXPECT_FALSE(CatalogWriter::canWriteInPlace(catalogPath()));
}

// One row of the failure table: how the fault is made, and what must be on disk after.
struct Fault {
    const char* name;
    // Gets the running test, because a fault may need the paths of its package.
    std::function<CatalogWriter::Calls(CatalogWriterTest&)> calls;
    int expectedErrno; // 0: CatalogChangedElsewhere; -1: the encoder's error
    bool thumbsInPlace; // the new thumbnails were moved into place
};

// The parameter is an index into faults(), and the row is looked up when the test runs.
class CatalogWriterFaultTest : public CatalogWriterTest, public ::testing::WithParamInterface<int> { };

std::vector<Fault> faults()
{
    // Makes the rename to one final name fail and passes the others on. The target is compared
    // whole, which works because it is the final name and not the temporary one.
    auto failRenameOf = [](const char* ending, int error) {
        return [ending, error](CatalogWriterTest&) {
            CatalogWriter::Calls calls;
            calls.rename = [ending, error](int folder, const char* from, const char* to) {
                if (QByteArray(to) == ending) {
                    errno = error;
                    return -1;
                }
                return ::renameat(folder, from, folder, to);
            };
            return calls;
        };
    };
    return {
        { "thumbnail rename", failRenameOf("C.jpg", EXDEV), EXDEV, false },
        { "catalog rename", failRenameOf("catalog.plist", EIO), EIO, true },
        { "disk full writing the catalog",
            [](CatalogWriterTest&) {
                CatalogWriter::Calls calls;
                // Shared by the two lambdas: open notes the descriptor and write recognises it.
                // Until then it is -1, which no open file has.
                auto catalogFd = std::make_shared<int>(-1);
                calls.open = [catalogFd](int folder, const char* path, int flags, mode_t mode) {
                    const int fd = ::openat(folder, path, flags, mode);
                    // The temporary name ends with the final one, hence endsWith. The flag test
                    // leaves out a catalog opened for reading, such as the one being replaced.
                    if ((flags & O_WRONLY) && QByteArray(path).endsWith("catalog.plist"))
                        *catalogFd = fd;
                    return fd;
                };
                calls.write = [catalogFd](int fd, const void* data, size_t size, off_t at) -> ssize_t {
                    // Each write takes half of what is offered, so the writer must carry on after
                    // a short write. If it offers the whole rest each time, 4096 bytes go as 2048,
                    // 1024 and so on down to 4; the last 4 then meet the full disk.
                    if (fd == *catalogFd) {
                        // Half goes to disk, then the disk is full.
                        if (size > 4)
                            return ::pwrite(fd, data, size / 2, at);
                        errno = ENOSPC;
                        return -1;
                    }
                    return ::pwrite(fd, data, size, at);
                };
                return calls;
            },
            ENOSPC, true },
        { "catalog changed while writing",
            [](CatalogWriterTest& test) {
                CatalogWriter::Calls calls;
                // Runs once the new catalog is flushed but not yet in place. The stamp matched at
                // the start of the save, so only a second check just before the replacement can
                // notice this change.
                calls.reached = [&test](CatalogWriter::Step step) {
                    if (step == CatalogWriter::Step::catalogFlushed)
                        CatalogWriterTest::writeBytes(test.catalogPath(), "someone else wrote");
                };
                return calls;
            },
            0, true },
        { "thumbnail write fails",
            [](CatalogWriterTest&) {
                CatalogWriter::Calls calls;
                calls.open = [](int folder, const char* path, int flags, mode_t mode) {
                    // Fails when C.jpg is opened under its temporary name, so B.jpg has already
                    // gone in and the catalog's turn does not come.
                    if ((flags & O_WRONLY) && QByteArray(path).endsWith("C.jpg")) {
                        errno = EACCES;
                        return -1;
                    }
                    return ::openat(folder, path, flags, mode);
                };
                return calls;
            },
            EACCES, false },
    };
}

TEST_P(CatalogWriterFaultTest, WhatIsLeftMatchesTheTableAndTheSavedVersionIsIntact)
{
    const Fault fault = faults()[size_t(GetParam())];
    SCOPED_TRACE(fault.name);
    const QByteArray oldCatalog = readBytes(catalogPath());
    {
        const CatalogWriter::Calls calls = fault.calls(*this);
        try {
            CatalogWriter::writeInPlace(job(), package, bytes(QByteArray(4096, 'n')), calls);
            // FAIL throws nothing, so it is not taken for one of the expected errors below. An
            // exception of another type leaves the try block and fails the test as well.
            FAIL() << "the write went through";
        } catch (const CatalogChangedElsewhere&) {
            EXPECT_EQ(fault.expectedErrno, 0);
        } catch (const DocumentError& error) {
            EXPECT_TRUE(error.isPosix());
            EXPECT_EQ(error.code, fault.expectedErrno);
        }
    }
    // Ours never replaced what was there (someone else's write stays theirs).
    EXPECT_EQ(
        readBytes(catalogPath()), fault.expectedErrno == 0 ? QByteArray("someone else wrote") : oldCatalog);
    // Thumbnails sort B before C: B is always in place, C only when all went in.
    EXPECT_EQ(readBytes(thumb(QStringLiteral("B.jpg"))), "new B");
    // C.jpg is the last picture, so its presence tells whether the save got past the pictures: yes
    // for the three catalog rows, no for the two thumbnail rows.
    EXPECT_EQ(exists(thumb(QStringLiteral("C.jpg"))), fault.thumbsInPlace);
    // Nothing is deleted before the catalog is in place, and no backup is made.
    EXPECT_TRUE(exists(thumb(QStringLiteral("A.jpg"))));
    EXPECT_TRUE(backups().isEmpty());
    // The writer has to clear away its own temporary files on failure; they are far too young for
    // the leftover rule to remove.
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
}

// Takes its range from the table, so a new row is run without a change here. The end of Range is
// not included, which fits the indexes.
INSTANTIATE_TEST_SUITE_P(Table, CatalogWriterFaultTest, ::testing::Range(0, int(faults().size())));

TEST_F(CatalogWriterTest, EncodingFailureLeavesOnlyOldLeftoversRemoved)
{
    const QString old
        = package + QLatin1Char('/') + QLatin1String(CatalogWriter::temporaryPrefix) + QStringLiteral("x");
    writeBytes(old, "x");
    // 1000 seconds is past the ten-minute limit, so the file goes although the save itself fails.
    setAge(old, 1000);
    // The encoder's own exception must come out unchanged, not wrapped in a DocumentError. B.jpg
    // is absent afterwards, which shows that encoding comes before any picture is put in place.
    EXPECT_THROW(CatalogWriter::writeInPlace(
                     job(), package, []() -> QByteArray { throw std::runtime_error("cannot encode"); }),
        std::runtime_error);
    EXPECT_FALSE(exists(old));
    EXPECT_EQ(readBytes(catalogPath()), "old catalog");
    EXPECT_FALSE(exists(thumb(QStringLiteral("B.jpg"))));
}

TEST_F(CatalogWriterTest, RefusedLinkFallsBackToACopyAndTheBackupIsStillMade)
{
    // EPERM is what link gives on a file system without hard links. The backup must then hold a
    // copy of the old bytes, read before the new catalog takes the name.
    const CatalogWriter::Calls calls = linkCalls([](int, const char*, const char*) {
        errno = EPERM;
        return -1;
    });
    CatalogWriter::writeInPlace(job(), package, bytes("new"), calls);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(readBytes(PreviousCopies::folder() + QLatin1Char('/') + backups().first()
                  + QStringLiteral("/catalog.plist")),
        "old catalog");
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(CatalogWriterTest, WhenNeitherLinkNorCopyWorksTheSaveGoesOnWithoutBackup)
{
    // The copy reads catalog.plist; a link refused and an unreadable source
    // leave no previous file. Root reads anything, so refuse the link and make
    // the copy's target name taken by a folder.
    const CatalogWriter::Calls calls = linkCalls([](int folder, const char*, const char* to) {
        ::mkdirat(folder, to, 0755);
        // Set after mkdirat, which may change errno itself. The folder now at the target name is
        // what makes the copy fail in its turn.
        errno = EPERM;
        return -1;
    });
    CatalogWriter::writeInPlace(job(), package, bytes("new"), calls);
    EXPECT_EQ(readBytes(catalogPath()), "new");
    EXPECT_TRUE(backups().isEmpty());
}

// Run as an ordinary user by CatalogWriterAsUserTest below (root may write any folder).
TEST_F(CatalogWriterTest, ABackupThatCannotBeMadeLeavesTheSaveDone)
{
    // The permissions set below do not bind root, so as root the backups would be made and the
    // checks would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder";
    // No backups folder can be made in a data folder the user may not write.
    {
        const QString closed = home.file(QStringLiteral("Closed Data"));
        // Mode 0555 lets the user enter and read the folder but create nothing in it.
        ASSERT_EQ(::mkdir(QFile::encodeName(closed).constData(), 0555), 0);
        // Overrides the fixture's data home for this block only; the next save goes back to the
        // usual one and can make its backup.
        test::ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(closed));
        CatalogWriter::writeInPlace(job(), package, bytes("first"));
        EXPECT_EQ(readBytes(catalogPath()), "first");
        EXPECT_TRUE(QDir(closed).isEmpty());
        ::chmod(QFile::encodeName(closed).constData(), 0700);
    }
    // An earlier backup in a backups folder closed since stays as it was.
    CatalogWriter::writeInPlace(job(), package, bytes("second"));
    // This one backup comes from the second save and holds the first save's catalog, as the save
    // into the closed folder made none.
    ASSERT_EQ(backups().size(), 1);
    const QString earlier = PreviousCopies::folder() + QLatin1Char('/') + backups().first();
    ASSERT_EQ(readBytes(earlier + QStringLiteral("/catalog.plist")), "first");
    const QByteArray folder = QFile::encodeName(PreviousCopies::folder());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    // Three days back gives the third save's backup another name than the earlier one. An attempt
    // that succeeded would thus show up as a second entry.
    setAge(catalogPath(), 3 * 86400);
    CatalogWriter::writeInPlace(job(), package, bytes("third"));
    EXPECT_EQ(readBytes(catalogPath()), "third");
    // Only the earlier backup remains, under its old name: the refused one neither replaced it nor
    // left a part of itself behind.
    EXPECT_EQ(backups(), QStringList { QFileInfo(earlier).fileName() });
    EXPECT_EQ(readBytes(earlier + QStringLiteral("/catalog.plist")), "first");
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
    ::chmod(folder.constData(), 0755);
}

TEST(CatalogWriterAsUserTest, ABackupAnOrdinaryUserCannotMakeLeavesTheSaveDone)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The test is picked by its full name in a string, which has to be changed along with the name
    // of the test above.
    EXPECT_TRUE(user.run({ QStringLiteral("CatalogWriterTest.ABackupThatCannotBeMadeLeavesTheSaveDone") }));
}

TEST_F(CatalogWriterTest, ALinkInThePlaceOfThumbnailsIsNeverFollowed)
{
    // The link leads to a folder outside holding an old leftover and a file
    // named like a picture the write deletes.
    const QString outside = home.file(QStringLiteral("Outside"));
    QDir().mkpath(outside);
    const QString leftover = outside + QLatin1Char('/') + QLatin1String(CatalogWriter::temporaryPrefix)
        + QStringLiteral("old.jpg");
    writeBytes(outside + QStringLiteral("/A.jpg"), "theirs");
    writeBytes(leftover, "theirs too");
    // Well past the ten-minute limit, so cleaning up through the link would remove this file.
    setAge(leftover, 5000);
    QDir(package + QStringLiteral("/Thumbnails")).removeRecursively();
    ASSERT_EQ(::symlink(outside.toUtf8().constData(),
                  (package + QStringLiteral("/Thumbnails")).toUtf8().constData()),
        0);
    try {
        CatalogWriter::writeInPlace(job(), package, bytes("new"));
        FAIL() << "pictures were written through the link";
    } catch (const DocumentError& error) {
        // The link is treated as something that is not a folder, even though it leads to one.
        EXPECT_EQ(error.code, ENOTDIR);
    }
    EXPECT_EQ(readBytes(catalogPath()), "old catalog");
    // The outside folder must hold just the two files it began with: no leftover removed, no A.jpg
    // deleted and no new picture added.
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QLatin1String(CatalogWriter::temporaryPrefix) + QStringLiteral("old.jpg"),
            QStringLiteral("A.jpg") }));
    EXPECT_TRUE(backups().isEmpty());

    // With nothing to write there, the write goes on and removes nothing outside.
    CatalogWriteFiles deletesOnly = job(false);
    // The delete of A.jpg stays in the job, and a file of that name exists behind the link. The
    // save must pass over it and still replace the catalog.
    deletesOnly.thumbWrites.clear();
    CatalogWriter::writeInPlace(deletesOnly, package, bytes("new"));
    EXPECT_EQ(readBytes(catalogPath()), "new");
    EXPECT_EQ(readBytes(outside + QStringLiteral("/A.jpg")), "theirs");
}

TEST_F(CatalogWriterTest, ALinkPutAtATemporaryNameIsNotWrittenThrough)
{
    const QString victim = home.file(QStringLiteral("victim"));
    writeBytes(victim, "mine");
    CatalogWriter::Calls calls;
    calls.open = [&](int folder, const char* name, int flags, mode_t mode) {
        // Someone who guessed the name got there first.
        if (flags & O_CREAT)
            ::symlinkat(victim.toUtf8().constData(), folder, name);
        // The flags go on unchanged, since the refusal has to come from them: with O_EXCL, openat
        // fails on a name that is already taken, even by a link.
        return ::openat(folder, name, flags, mode);
    };
    EXPECT_THROW(CatalogWriter::writeInPlace(job(false), package, bytes("new"), calls), DocumentError);
    EXPECT_EQ(readBytes(victim), "mine");
    EXPECT_EQ(readBytes(catalogPath()), "old catalog");
}

TEST_F(CatalogWriterTest, TheNewCatalogKeepsTheModeOfTheOneItReplacesWithoutSetIDBits)
{
    // The mask of whoever runs the test would otherwise have a say in the mode of new files. With
    // 022, a file created as 0666 gets 0644, which differs from all three expected modes.
    const mode_t oldMask = ::umask(022);
    struct Case {
        mode_t before;
        mode_t after;
    };
    // In the last case the set-user-ID bit 04000 is dropped and 0640 is kept. The first two show
    // that group and others gain nothing.
    for (const Case& c : { Case { 0600, 0600 }, Case { 0640, 0640 }, Case { 04640, 0640 } }) {
        ASSERT_EQ(::chmod(catalogPath().toUtf8().constData(), c.before), 0);
        CatalogWriteFiles files = job(false);
        files.expected.reset();
        CatalogWriter::writeInPlace(files, package, bytes("new"));
        struct stat st { };
        ASSERT_EQ(::stat(catalogPath().toUtf8().constData(), &st), 0);
        // The mask 07777 keeps the set-ID and sticky bits in the comparison; 0777 would hide a
        // set-user-ID bit that was carried over.
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
    }
    ::umask(oldMask);
}

// Which flush fails, told by the descriptor it is asked for.
struct FlushFault {
    const char* name;
    // The last argument is the name the descriptor was opened under, empty when it was not opened
    // through the replaced call.
    std::function<bool(CatalogWriterTest&, int fd, const QByteArray& opened)> fails;
};

// What one write asked of the disk, told by the calls it made.
struct Traced {
    QStringList events; // "flush NAME", "rename NAME", in order
    int flushes = 0;
    int links = 0;
    // Counts what the system took, so a short write that is continued is not counted twice.
    qint64 bytesWritten = 0;
};

// Each replaced call does the real work and notes it in traced, so a save runs as usual. The
// lambdas share ownership of the notes, and the caller reads them once the save is over.
CatalogWriter::Calls tracing(const std::shared_ptr<Traced>& traced, const QString& package)
{
    auto names = std::make_shared<QHash<int, QString>>();
    // Device and inode are taken now, so the package folder must stay the same one until the
    // traced save ends.
    struct stat root { };
    ::stat(package.toUtf8().constData(), &root);
    CatalogWriter::Calls calls;
    calls.open = [names](int folder, const char* name, int flags, mode_t mode) {
        const int fd = ::openat(folder, name, flags, mode);
        // Keeps the part after the last dash, which turns a temporary name into the final one:
        // anything ending in -catalog.plist is noted as catalog.plist. A picture whose own name
        // has a dash would be cut short.
        if (fd >= 0)
            names->insert(fd, QString::fromUtf8(name).section(QLatin1Char('-'), -1));
        return fd;
    };
    calls.write = [traced](int fd, const void* data, size_t size, off_t at) {
        const ssize_t written = ::pwrite(fd, data, size, at);
        if (written > 0)
            traced->bytesWritten += written;
        return written;
    };
    calls.fsync = [traced, names, root](int fd) {
        struct stat st { };
        ::fstat(fd, &st);
        ++traced->flushes;
        // The folder is recognised by inode and device, whatever name it was opened under. A
        // descriptor that was not opened through these calls appears as a question mark.
        traced->events.append(QStringLiteral("flush ")
            + (st.st_ino == root.st_ino && st.st_dev == root.st_dev ? QStringLiteral("package")
                                                                    : names->value(fd, QStringLiteral("?"))));
        return ::fsync(fd);
    };
    calls.close = [names](int fd) {
        // The system gives a closed descriptor's number to the next file, which must not inherit
        // the old name.
        names->remove(fd);
        return ::close(fd);
    };
    calls.rename = [traced](int folder, const char* from, const char* to) {
        // Noted before the call, under the final name, so a rename that fails is in the list as
        // well.
        traced->events.append(QStringLiteral("rename ") + QString::fromUtf8(to));
        return ::renameat(folder, from, folder, to);
    };
    calls.linkIn = [traced](const char* from, int folder, const char* to) {
        ++traced->links;
        // The source is a path of its own, hence AT_FDCWD, while the new name lies in the open
        // folder. The attempt is counted even when the link is refused.
        return ::linkat(AT_FDCWD, from, folder, to, 0);
    };
    return calls;
}

// A save flushes catalog.plist and then the package folder, and nothing else,
// however many pictures it puts in place (written or linked) and also when it
// makes the pictures' folder; every picture is in place before the catalog
// file that names it.
TEST_F(CatalogWriterTest, OnlyTheCatalogAndItsFolderAreFlushedWhateverThePictures)
{
    struct Case {
        const char* name;
        int written;
        int linked;
        bool thumbnailsMissing;
    };
    const QString sources = home.file(QStringLiteral("spill"));
    QDir().mkpath(sources);
    for (const Case& c : { Case { "no picture", 0, 0, false }, Case { "one written", 1, 0, false },
             Case { "forty written, forty linked", 40, 40, false },
             Case { "pictures into a new folder", 3, 2, true } }) {
        SCOPED_TRACE(c.name);
        if (c.thumbnailsMissing) {
            ASSERT_TRUE(QDir(package + QStringLiteral("/Thumbnails")).removeRecursively());
        }
        CatalogWriteFiles files = job(false);
        // The usual writes and deletes are taken out, so that the pictures of a case are exactly
        // those added below.
        files.thumbWrites.clear();
        files.thumbDeletes.clear();
        files.expected = CatalogStamp::of(package);
        QStringList pictures;
        for (int i = 0; i < c.written; ++i) {
            files.thumbWrites.insert(QStringLiteral("W%1.jpg").arg(i), QByteArray(3000, char('a' + i % 26)));
            pictures << QStringLiteral("W%1.jpg").arg(i);
        }
        for (int i = 0; i < c.linked; ++i) {
            // The case's name is part of the source's name, so one case does not overwrite a file
            // that an earlier one linked into the package.
            const QString source = sources + QStringLiteral("/%1-%2").arg(c.name).arg(i);
            writeBytes(source, QByteArray(3000, char('A' + i % 26)));
            files.thumbLinks.insert(QStringLiteral("L%1.jpg").arg(i), source);
            pictures << QStringLiteral("L%1.jpg").arg(i);
        }
        auto traced = std::make_shared<Traced>();
        CatalogWriter::writeInPlace(files, package, bytes("new catalog"), tracing(traced, package));
        // The whole list is compared, so one more flush, a missing one or the wrong order fails.
        // Forty pictures must cost no more flushes than none.
        EXPECT_EQ(traced->events.filter(QStringLiteral("flush ")),
            (QStringList { QStringLiteral("flush catalog.plist"), QStringLiteral("flush package") }));
        const qsizetype named = traced->events.indexOf(QStringLiteral("rename catalog.plist"));
        ASSERT_GE(named, 0) << traced->events.join(QStringLiteral(", ")).toStdString();
        for (const QString& picture : pictures) {
            // Linked pictures are looked for in the same way as written ones: they too get a
            // temporary name first and are then renamed. A missing rename gives -1 and fails.
            const qsizetype at = traced->events.indexOf(QStringLiteral("rename ") + picture);
            EXPECT_TRUE(at >= 0 && at < named) << picture.toStdString();
            EXPECT_TRUE(exists(thumb(picture))) << picture.toStdString();
        }
        EXPECT_EQ(readBytes(catalogPath()), "new catalog");
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
    }
}

// A picture already on disk goes into the package as a second name of its
// file: none of its bytes is written again. Where the file system makes no
// link it is copied; a file that is gone fails the write before the catalog
// is replaced.
TEST_F(CatalogWriterTest, PicturesOnDiskAreLinkedInElseCopied)
{
    const QString source = home.file(QStringLiteral("spilled-1"));
    writeBytes(source, QByteArray(5000, 's'));
    // Equal inodes mean two names of one file. A missing file gives 0, so two missing files would
    // compare equal; the link count checked below rules that out.
    const auto inode = [](const QString& path) {
        struct stat st { };
        return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    CatalogWriteFiles files = job(false);
    files.thumbWrites.clear();
    files.thumbLinks.insert(QStringLiteral("S.jpg"), source);

    auto traced = std::make_shared<Traced>();
    CatalogWriter::writeInPlace(files, package, bytes("linked"), tracing(traced, package));
    EXPECT_EQ(inode(thumb(QStringLiteral("S.jpg"))), inode(source));
    EXPECT_EQ(traced->links, 1);
    // Only the 6 bytes of the catalog are written; the 5000 of the picture are not.
    EXPECT_EQ(traced->bytesWritten, qint64(QByteArray("linked").size()));

    // No link here: the same bytes, written.
    files.expected = CatalogStamp::of(package);
    // A fresh record, so the bytes of the first save are not in the sum.
    traced = std::make_shared<Traced>();
    CatalogWriter::Calls refusing = tracing(traced, package);
    // EXDEV is the error for a link between two file systems. The other calls still trace, so the
    // bytes of the copy are counted.
    refusing.linkIn = [](const char*, int, const char*) {
        errno = EXDEV;
        return -1;
    };
    // The linked picture is taken away first, so what is found afterwards must come from this
    // save.
    ASSERT_TRUE(QFile::remove(thumb(QStringLiteral("S.jpg"))));
    CatalogWriter::writeInPlace(files, package, bytes("copied"), refusing);
    EXPECT_EQ(readBytes(thumb(QStringLiteral("S.jpg"))), QByteArray(5000, 's'));
    EXPECT_NE(inode(thumb(QStringLiteral("S.jpg"))), inode(source));
    // This time the picture's bytes count too: 5000 and the 6 of the catalog, 5006 in all.
    EXPECT_EQ(traced->bytesWritten, 5000 + qint64(QByteArray("copied").size()));

    // Its file gone: nothing replaces the catalog.
    files.expected = CatalogStamp::of(package);
    // Inserting under the same key replaces the source, so this is the only picture of the save,
    // and its file does not exist.
    files.thumbLinks.insert(QStringLiteral("S.jpg"), home.file(QStringLiteral("gone")));
    EXPECT_THROW(CatalogWriter::writeInPlace(files, package, bytes("never")), DocumentError);
    EXPECT_EQ(readBytes(catalogPath()), "copied");
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(CatalogWriterTest, AFailedFlushFailsTheWriteAndLeavesTheCatalogAsItWas)
{
    // Used to recognise the package folder, which the writer holds open as a descriptor and not as
    // a path.
    auto inode = [](const QString& path) {
        struct stat st { };
        ::stat(path.toUtf8().constData(), &st);
        return st.st_ino;
    };
    const std::vector<FlushFault> faults {
        { "the new catalog file",
            [](CatalogWriterTest&, int, const QByteArray& opened) {
                return opened.endsWith("catalog.plist");
            } },
        { "the package folder after the rename",
            [inode](CatalogWriterTest& test, int fd, const QByteArray&) {
                // The folder is flushed after the new catalog has taken its name, so this fault
                // comes later than the first one.
                struct stat st { };
                return ::fstat(fd, &st) == 0 && st.st_ino == inode(test.package);
            } },
    };
    for (const FlushFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Names by open descriptor, so that the flush call can tell the fault which file it was
        // asked about. Closing removes the entry, because the number is used again.
        auto names = std::make_shared<QHash<int, QByteArray>>();
        CatalogWriter::Calls calls;
        calls.open = [names](int folder, const char* name, int flags, mode_t mode) {
            const int fd = ::openat(folder, name, flags, mode);
            if (fd >= 0)
                names->insert(fd, name);
            return fd;
        };
        calls.close = [names](int fd) {
            names->remove(fd);
            return ::close(fd);
        };
        // The reference to fault and this are good for the whole save, as calls does not outlive
        // the loop's body.
        calls.fsync = [this, names, &fault](int fd) {
            if (fault.fails(*this, fd, names->value(fd))) {
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        };
        try {
            CatalogWriter::writeInPlace(job(), package, bytes("new"), calls);
            ADD_FAILURE() << "the write was reported done";
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.code, EIO);
        }
        // For the second fault the new file already had the name, so the writer must have put the
        // old catalog back. Neither the deletion nor the backup may have been reached.
        EXPECT_EQ(readBytes(catalogPath()), "old catalog");
        EXPECT_TRUE(exists(thumb(QStringLiteral("A.jpg"))));
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(backups().isEmpty());
    }
}

} // namespace

// A catalog made in parts is written piece after piece, with no array of the
// whole file made first: the file is exactly the joined bytes, also when the
// system takes each piece in short writes and is interrupted now and then.
TEST_F(CatalogWriterTest, ACatalogInPiecesIsWrittenAsTheJoinedBytes)
{
    using BinaryPlist::Builder;
    // Called twice, once for the joined bytes and once inside the encoder, so it must build the
    // same objects both times.
    auto parts = [] {
        // Three parts of some 4 MB each, so that the file spans several starts of the disk's work.
        std::vector<Builder> made;
        std::vector<Builder::Ref> made0;
        quint64 first = 0;
        for (int part = 0; part < 3; ++part) {
            // Each part numbers its objects from where the part before it ended, so references
            // stay unique across the whole file.
            made.emplace_back(Builder::Ref(first));
            for (int i = 0; i < 1000; ++i)
                made0.push_back(made.back().data(QByteArray(4000 + part, char('a' + (i + part) % 26))));
            first += made.back().count();
        }
        // A last part holds only the top array, which refers to the 3000 objects of the other
        // parts.
        made.emplace_back(Builder::Ref(first));
        const Builder::Ref top = made.back().array(made0.data(), made0.size());
        return std::make_pair(std::move(made), top);
    };
    auto [joinedParts, joinedTop] = parts();
    const QByteArray joined = Builder::join(joinedParts, joinedTop);
    // The data alone is 1000 times 4000, 4001 and 4002 bytes, 12003000 in all, against a bound of
    // 9437184.
    ASSERT_GT(joined.size(), 9 << 20);

    int writes = 0;
    int interrupted = 0;
    CatalogWriter::Calls calls;
    calls.write = [&](int fd, const void* data, size_t size, off_t at) -> ssize_t {
        // Every seventh call is interrupted before it writes anything, and the writer has to ask
        // again for the same bytes at the same place.
        if (++writes % 7 == 0) {
            ++interrupted;
            errno = EINTR;
            return -1;
        }
        // At most 1000003 bytes are taken at a time, an odd size, so that short writes end in the
        // middle of objects. More than 12 million bytes then need at least 13 calls, so the
        // seventh is reached for certain.
        return ::pwrite(fd, data, std::min<size_t>(size, 1000003), at);
    };
    CatalogWriter::writeInPlace(
        job(), package,
        [&] {
            // The parts are moved into the pieces, so the encoder makes its own set and leaves the
            // one joined above alone.
            auto [made, top] = parts();
            BinaryPlist::Pieces pieces = Builder::inPieces(std::move(made), top);
            EXPECT_GT(pieces.pieces().size(), 3u);
            EXPECT_EQ(pieces.size(), quint64(joined.size()));
            return pieces;
        },
        calls);
    EXPECT_GT(interrupted, 0);
    const QByteArray written = readBytes(catalogPath());
    EXPECT_EQ(written.size(), joined.size());
    // Compared as a truth value, so that a failure does not print two files of 12 MB.
    EXPECT_TRUE(written == joined);
    EXPECT_TRUE(temporaries().isEmpty());
}

namespace {

// Bytes handed out three at a time, last piece first, as pieces made on
// several threads may come; `passes` counts the passes made.
CatalogBytes inSmallPieces(const QByteArray& bytes, std::shared_ptr<int> passes)
{
    // The size is known without a pass, so a file of another length can be told apart before any
    // bytes are made.
    return CatalogBytes([bytes] { return quint64(bytes.size()); },
        [bytes, passes](const CatalogBytes::Put& put) {
            ++*passes;
            // Starts at the last multiple of 3 below the size. For 26 bytes that is 24, a piece of
            // 2 bytes, followed by 21, 18 and so on down to 0. A writer that simply appended the
            // pieces would get them in the wrong order.
            for (qsizetype at = (bytes.size() - 1) / 3 * 3; at >= 0; at -= 3)
                if (!put(quint64(at), bytes.constData() + at,
                        size_t(std::min<qsizetype>(3, bytes.size() - at))))
                    return false;
            // Reached only when each piece was accepted; a put that answers false ends the pass at
            // once.
            return true;
        });
}

} // namespace

// The file in place is compared with the new bytes piece by piece, and left
// alone only when every byte is the same; otherwise the new bytes are
// written, each at its place.
TEST_F(CatalogWriterTest, ACatalogMadeInPiecesIsComparedWithTheFileInPlaceAPieceAtATime)
{
    struct Case {
        const char* name;
        QByteArray inPlace;
        QByteArray made;
        bool leftAlone;
    };
    // These 26 bytes are not a multiple of 3, so a short piece is part of every comparison.
    const QByteArray made = "the catalog made in pieces";
    const std::vector<Case> cases {
        { "the same bytes", made, made, true },
        { "the same size, the last byte differs", QByteArray(made).replace(made.size() - 1, 1, "S"), made,
            false },
        { "the same size, the first byte differs", QByteArray(made).replace(0, 1, "T"), made, false },
        { "a longer file in place", made + "x", made, false },
        { "a shorter file in place", made.left(made.size() - 1), made, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(catalogPath(), c.inPlace);
        // A day back, so that a file written again differs in its date even within the same
        // second.
        setAge(catalogPath(), 86400);
        struct stat was { };
        ASSERT_EQ(::stat(catalogPath().toUtf8().constData(), &was), 0);
        // No expected stamp, no pictures and no backup: whether the file is replaced depends on
        // its bytes alone.
        CatalogWriteFiles files;
        files.catalogID = QStringLiteral("CAT-1");
        files.catalogName = QStringLiteral("Trips");
        auto passes = std::make_shared<int>(0);
        CatalogWriter::writeInPlace(files, package, inSmallPieces(c.made, passes));
        struct stat now { };
        ASSERT_EQ(::stat(catalogPath().toUtf8().constData(), &now), 0);
        EXPECT_EQ(readBytes(catalogPath()), c.leftAlone ? c.inPlace : c.made);
        // Same inode and same date mean that the file was not touched. Equal bytes alone would not
        // show it, since a rewrite with the same content looks alike.
        EXPECT_EQ(now.st_ino == was.st_ino && now.st_mtim.tv_sec == was.st_mtim.tv_sec, c.leftAlone);
        // A file of another size is never read; one that differs is compared, then written.
        EXPECT_EQ(*passes, c.leftAlone ? 1 : c.inPlace.size() == c.made.size() ? 2 : 1);
        EXPECT_TRUE(temporaries().isEmpty());
    }
}
