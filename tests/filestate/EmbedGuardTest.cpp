/*
 * Checks when an EmbedGuard refuses to let a file be written, and how a refusal is coded and put
 * into words. The first tests ask a guard whose system calls are replaced by the fields of a
 * FakeDisk; the later ones use real files and permission bits. Root passes permission checks, so
 * EmbedGuardAsUserTest builds a folder tree as root and has the real-file tests run again as an
 * ordinary user, handing them their paths in environment variables. The last tests need no disk:
 * they turn Refusal values into codes, and codes into the text shown after an embed.
 */
#include "filestate/EmbedGuard.h"
#include "filestate/AccessRefusal.h"
#include "filestate/Refusal.h"
#include "filestate/RefusalText.h"

#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// A guard over fake answers: a file of 10,000,000 bytes in /photos.
struct FakeDisk {
    std::optional<bool> readOnly = false;
    QSet<QString> notWritable;
    bool immutable = false;
    // An empty optional means the free space could not be found out, which is a different answer
    // from zero bytes.
    std::optional<qint64> folderFree = 1'000'000'000;
    std::optional<qint64> tempFree = 1'000'000'000;
    int folderQuestions = 0;

    // The seams hold a pointer to this FakeDisk and read its fields at the moment of each
    // question. The disk must therefore outlive the guard, and a field changed after this call
    // changes what an existing guard is told next.
    EmbedGuard guard()
    {
        EmbedGuard::Seams seams;
        seams.lstat = [](const QString&, struct stat* info) {
            *info = {};
            // With the 50,000,000 bytes of kMargin this makes 60,000,000 bytes needed, the limit
            // the space test below is built around.
            info->st_size = 10'000'000;
            info->st_mode = S_IFREG | 0644;
            return 0;
        };
        // Answers as access(2) does: 0 for allowed, -1 for refused. The lookup compares whole
        // strings, so a path has to be asked for exactly as the test listed it, without a trailing
        // slash for a folder.
        seams.writable = [this](const QString& path) { return notWritable.contains(path) ? -1 : 0; };
        seams.readOnlyVolume = [this](const QString&) {
            ++folderQuestions;
            return readOnly;
        };
        // The two volumes are told apart by this exact string, which has to stay equal to what
        // temporaryFolder returns below, slash included. Otherwise the temporary folder would be
        // given folderFree and the two limits could not be tested separately.
        seams.freeBytes
            = [this](const QString& path) { return path == QLatin1String("/tmp/") ? tempFree : folderFree; };
        seams.immutable = [this](const QString&) { return std::optional<bool>(immutable); };
        seams.temporaryFolder = [] { return QStringLiteral("/tmp/"); };
        return EmbedGuard(seams);
    }
};

const QString kFile = QStringLiteral("/photos/a.jpg");
constexpr qint64 kMargin = 50'000'000;

TEST(EmbedGuardTest, FolderVerdictsComeFirst)
{
    FakeDisk disk;
    disk.notWritable = { QStringLiteral("/photos") };
    // The file is locked too, so the expected verdict shows that the folder is judged before the
    // file. Setting readOnly afterwards shows that the drive is judged before the folder.
    disk.immutable = true;
    EXPECT_EQ(disk.guard().refusal(kFile, kMargin), (Refusal { Refusal::Kind::readOnlyFolder, {} }));
    disk.readOnly = true;
    // Calls guard() again because a guard remembers what it learnt of a folder: the one used above
    // would still take the drive for writable.
    EXPECT_EQ(disk.guard().refusal(kFile, kMargin), (Refusal { Refusal::Kind::readOnlyDrive, {} }));
}

// The file's own writability is asked as well, whoever owns it: a file the user
// may not write is never replaced even when its folder is writable.
TEST(EmbedGuardTest, AFileTheUserMayNotWriteIsRefused)
{
    FakeDisk disk;
    disk.notWritable = { kFile };
    EXPECT_EQ(disk.guard().refusal(kFile, kMargin), (Refusal { Refusal::Kind::readOnlyFile, {} }));
    FakeDisk locked;
    // A locked file usually fails the write check as well. Both are set here to pin that the lock
    // is the reason given, as it tells the user more than a plain read-only file.
    locked.immutable = true;
    locked.notWritable = { kFile };
    EXPECT_EQ(locked.guard().refusal(kFile, kMargin), (Refusal { Refusal::Kind::locked, {} }));
}

TEST(EmbedGuardTest, SpaceNeededIsTheFileAndTheMarginOnBothVolumes)
{
    // Exactly 60,000,000 bytes free on both sides is enough, and one byte less on either side
    // refuses. Each volume is held to the full sum, so plenty of room on one does not make up for
    // the other.
    for (const auto& [folder, temp, refused] :
        std::vector<std::tuple<qint64, qint64, bool>> { { 60'000'000, 60'000'000, false },
            { 59'999'999, 60'000'000, true }, { 60'000'000, 59'999'999, true } }) {
        FakeDisk disk;
        disk.folderFree = folder;
        disk.tempFree = temp;
        EXPECT_EQ(disk.guard().refusal(kFile, kMargin).has_value(), refused) << folder << " " << temp;
    }
    // Free space that cannot be found out does not count as a full disk, so the file is not
    // refused.
    FakeDisk unknown;
    unknown.folderFree = std::nullopt;
    unknown.tempFree = std::nullopt;
    EXPECT_FALSE(unknown.guard().refusal(kFile, kMargin).has_value());
}

TEST(EmbedGuardTest, AFolderIsExaminedOncePerRun)
{
    FakeDisk disk;
    // One guard is kept for both questions, since its memory is what is tested; a fresh guard from
    // disk.guard() would ask again.
    EmbedGuard guard = disk.guard();
    guard.refusal(kFile, kMargin);
    // The drive turns read-only between the two files. The second file lies in the same folder, so
    // the guard answers from memory: no refusal, and the count stays at 1.
    disk.readOnly = true;
    EXPECT_FALSE(guard.refusal(QStringLiteral("/photos/b.jpg"), kMargin).has_value());
    EXPECT_EQ(disk.folderQuestions, 1);
}

// The real calls, as an unprivileged user would meet them (root may write anything).
TEST(EmbedGuardTest, RealReadOnlyFileOfTheUser)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "x"));
    const QString path = folder.file(QStringLiteral("a.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EmbedGuard guard;
    EXPECT_EQ(guard.refusal(path, 0), (Refusal { Refusal::Kind::readOnlyFile, {} }));
}

// Run as an ordinary user by the test below: a file of another user in a folder
// everyone may write is never replaced.
TEST(EmbedGuardTest, RealFileOfAnotherUser)
{
    const QString path = qEnvironmentVariable("VT_GUARD_FILE");
    // Without the variable there is no file prepared by root to ask about, and as root the write
    // check would pass, so in both cases the test has nothing to show.
    if (path.isEmpty() || ::geteuid() == 0)
        GTEST_SKIP() << "run by EmbedGuardAsUserTest";
    EmbedGuard guard;
    EXPECT_EQ(guard.refusal(path, 0), (Refusal { Refusal::Kind::readOnlyFile, {} }));
}

// Run as an ordinary user by the test below: root's folders that the user may
// read but not write, or not even read.
TEST(EmbedGuardTest, RealFoldersOfAnotherUser)
{
    const QString folder = qEnvironmentVariable("VT_GUARD_FOLDER");
    if (folder.isEmpty() || ::geteuid() == 0)
        GTEST_SKIP() << "run by EmbedGuardAsUserTest";
    EmbedGuard guard;
    // This file has mode 0666 in a folder of mode 0755, so the user may write the file itself. The
    // refusal can come from the folder alone.
    EXPECT_EQ(guard.refusal(folder + QStringLiteral("/readable/root.jpg"), 0),
        (Refusal { Refusal::Kind::readOnlyFolder, {} }));
    EXPECT_TRUE(AccessRefusal::readRefused(folder + QStringLiteral("/closed")));
    EXPECT_FALSE(AccessRefusal::readRefused(folder + QStringLiteral("/readable/root.jpg")));
    // A missing file is not a refused read: the folder can be searched, and the lookup fails
    // because nothing is there, not for lack of permission.
    EXPECT_FALSE(AccessRefusal::readRefused(folder + QStringLiteral("/readable/none.jpg")));
}

TEST(EmbedGuardAsUserTest, FilesAnOrdinaryUserMayNotWriteAreRefused)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // Root's files and folders, in a folder everyone may write.
    const QString folder = user.sharedFolder() + QStringLiteral("/open");
    // The mode is set again with chmod because mkdir applies the umask: with a umask of 022, 0777
    // would become 0755, and the folder meant to be open to everyone would not be.
    const auto made = [](const QString& path, mode_t mode, bool isFolder) {
        const QByteArray native = QFile::encodeName(path);
        if (isFolder ? ::mkdir(native.constData(), mode) != 0 : !QFile(path).open(QIODevice::WriteOnly))
            return false;
        return ::chmod(native.constData(), mode) == 0;
    };
    ASSERT_TRUE(made(folder, 0777, true));
    const QString file = folder + QStringLiteral("/root.jpg");
    // Mode 0644 inside a 0777 folder leaves the file's own permissions as the sole reason to
    // refuse, which RealFileOfAnotherUser expects as readOnlyFile.
    ASSERT_TRUE(made(file, 0644, false));
    ASSERT_TRUE(made(folder + QStringLiteral("/readable"), 0755, true));
    ASSERT_TRUE(made(folder + QStringLiteral("/readable/root.jpg"), 0666, false));
    ASSERT_TRUE(made(folder + QStringLiteral("/closed"), 0700, true));
    EXPECT_TRUE(user.run({ QStringLiteral("EmbedGuardTest.RealFileOfAnotherUser"),
                             QStringLiteral("EmbedGuardTest.RealReadOnlyFileOfTheUser"),
                             QStringLiteral("EmbedGuardTest.RealFoldersOfAnotherUser") },
        { { QStringLiteral("VT_GUARD_FILE"), file }, { QStringLiteral("VT_GUARD_FOLDER"), folder } }));
}

TEST(EmbedGuardTest, WrittenFactsOfAMissingFileAreEmpty)
{
    const WrittenFacts::Facts facts = WrittenFacts::read(QStringLiteral("/no/such/file.jpg"));
    EXPECT_FALSE(facts.stamp.has_value());
    EXPECT_FALSE(facts.identity.has_value());
}

TEST(RefusalTest, CodesRoundTrip)
{
    // The name "A|B" contains the character that separates the kind from the drive name in a code,
    // so decoding must keep everything after the first separator. A null name must survive as
    // well.
    for (const Refusal& refusal : { Refusal { Refusal::Kind::readOnlyDrive, {} },
             Refusal { Refusal::Kind::locked, {} }, Refusal { Refusal::Kind::diskFull, {} },
             Refusal::driveNotConnected(QStringLiteral("A|B")), Refusal::driveNotConnected(QString()) })
        EXPECT_EQ(Refusal::fromCode(refusal.code()), refusal);
    // A code needs its leading 0x1F character, so ordinary error text that happens to begin with
    // "refused:" is not taken for one. The kind must also match in case and may not be empty.
    EXPECT_EQ(Refusal::fromCode(QStringLiteral("refused:locked")), std::nullopt);
    EXPECT_EQ(Refusal::fromCode(QChar(0x1F) + QStringLiteral("refused:Locked")), std::nullopt);
    EXPECT_EQ(Refusal::fromCode(QChar(0x1F) + QStringLiteral("refused:")), std::nullopt);
    EXPECT_EQ(Refusal::driveNotConnected(QStringLiteral("Disk")).code(),
        QChar(0x1F) + QStringLiteral("refused:drive|Disk"));
}

TEST(RefusalTest, CountedLines)
{
    EXPECT_EQ((Refusal { Refusal::Kind::replaced, {} }).line(1),
        QStringLiteral("1 file has a different file at its location"));
    EXPECT_EQ((Refusal { Refusal::Kind::notFound, {} }).line(2), QStringLiteral("2 files cannot be found"));
    EXPECT_EQ(Refusal::driveNotConnected(QStringLiteral("D")).line(1),
        QStringLiteral("1 file is on a drive that is not connected (D)"));
}

TEST(RefusalTextTest, EmbedResults)
{
    using RefusalText::Action;
    const QString locked = Refusal { Refusal::Kind::locked, {} }.code();
    EXPECT_EQ(RefusalText::result(Action::embed, 0, {}).text, QStringLiteral("0 files embedded."));
    EXPECT_FALSE(RefusalText::result(Action::embed, 0, {}).onlyRefusals);
    const RefusalText::Result one = RefusalText::result(Action::embed, 0, { locked });
    EXPECT_EQ(one.text,
        QStringLiteral("Could not embed 1 file: it is locked in the file manager. Its changes are kept in "
                       "the catalog."));
    EXPECT_TRUE(one.onlyRefusals);
    // Equal refusals are counted into one sentence, here two locked files, while the drive gets a
    // line of its own. The three successes do not clear onlyRefusals; a failure that is no refusal
    // code, such as "boom" below, does.
    const RefusalText::Result mixed = RefusalText::result(
        Action::embed, 3, { locked, locked, Refusal::driveNotConnected(QStringLiteral("N")).code() });
    EXPECT_EQ(mixed.text,
        QStringLiteral("3 files embedded.\n\nCould not embed 2 files: they are locked in the file manager. "
                       "Their changes "
                       "are kept in the catalog.\n\n1 change is waiting until “N” is reconnected."));
    EXPECT_TRUE(mixed.onlyRefusals);
    EXPECT_FALSE(RefusalText::result(Action::embed, 0, { locked, QStringLiteral("boom") }).onlyRefusals);
    // This failure leaves the text entirely empty, without even the "0 files embedded." that an
    // empty list gives.
    EXPECT_EQ(RefusalText::result(Action::embed, 0, { QStringLiteral("drive-stopped-responding:D") }).text,
        QString());
    EXPECT_EQ(RefusalText::stopped(Action::embed, 2, 3, 0, {}),
        QStringLiteral("2 files embedded. The other 3 will be written the next time you embed."));
}

} // namespace
} // namespace vt
