/*
 * Moves real files into the Trash and back, in a private home and on other file systems, and
 * checks the item, its ".trashinfo" file and the error code after each move. put() reports where
 * the item went, and that path is what infoPathFor() and putBack() work from. Failed moves must
 * leave both the item and the info folder as they were. The last test lets the desktop's own
 * client do the trashing and then searches for the items by inode, under several folder
 * permissions.
 */
#include "platform/FreedesktopTrash.h"

#include "support/DesktopTrash.h"
#include "support/OrdinaryUser.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// Points the Trash at a temporary folder for one test. The order of members matters: both
// variables take their value from home, and since destruction runs in reverse, they are gone
// before the folder is.
struct PrivateHome {
    test::TempFolder home;
    test::ScopedEnv homeVar { "HOME", home.path().toUtf8() };
    test::ScopedEnv dataVar { "XDG_DATA_HOME", (home.path() + "/data").toUtf8() };
};

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so tests compare
// against content that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FreedesktopTrashTest, PutWritesInfoAndPutBackRestoresPathNameAndTimes)
{
    PrivateHome env;
    test::TempFolder photos;
    ASSERT_TRUE(QDir(photos.path()).mkpath("Trip 2024"));
    ASSERT_TRUE(photos.write("Trip 2024/beach #1.jpg", "sand"));
    const QString original = photos.file("Trip 2024/beach #1.jpg");
    // Access time first, then modification time. The 42 nanoseconds show that the fraction of a
    // second survives the round trip too.
    const struct timespec times[2] = { { 1100000000, 0 }, { 1300000000, 42 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(original).constData(), times, 0), 0);

    const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(original);
    ASSERT_EQ(trashed.error, 0);
    const QString trash = env.home.path() + "/data/Trash";
    EXPECT_EQ(trashed.trashedPath, trash + "/files/beach #1.jpg");
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_EQ(readAll(trashed.trashedPath), "sand");
    const QString info = FreedesktopTrash::infoPathFor(trashed.trashedPath);
    EXPECT_EQ(info, trash + "/info/beach #1.jpg.trashinfo");
    const QList<QByteArray> lines = readAll(info).split('\n');
    // Guards the three indexed reads below, which would go out of range on a short or missing
    // file.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    // The path is percent-encoded but keeps its slashes: the space becomes %20 and "#" becomes
    // %23, so "beach #1.jpg" reads "beach%20%231.jpg".
    EXPECT_EQ(lines[1], "Path=" + QFile::encodeName(photos.path()) + "/Trip%202024/beach%20%231.jpg");
    EXPECT_TRUE(lines[2].startsWith("DeletionDate=")) << lines[2].constData();
    // The date is the moment of the run, so only the length is compared: 13 characters for the key
    // and "=", plus 19 for the time, make 32.
    EXPECT_EQ(lines[2].size(), qsizetype(strlen("DeletionDate=2024-01-02T03:04:05")));

    EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, original), 0);
    EXPECT_EQ(photos.read("Trip 2024/beach #1.jpg"), "sand");
    EXPECT_FALSE(QFileInfo::exists(trashed.trashedPath));
    EXPECT_FALSE(QFileInfo::exists(info));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(original).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 42);
}

TEST(FreedesktopTrashTest, SameNamesGetTheirOwnPlaces)
{
    PrivateHome env;
    test::TempFolder a;
    test::TempFolder b;
    ASSERT_TRUE(a.write("x.jpg", "a"));
    ASSERT_TRUE(b.write("x.jpg", "b"));
    const auto first = FreedesktopTrash::put(a.file("x.jpg"));
    const auto second = FreedesktopTrash::put(b.file("x.jpg"));
    ASSERT_EQ(first.error, 0);
    ASSERT_EQ(second.error, 0);
    EXPECT_NE(first.trashedPath, second.trashedPath);
    // The number goes before the extension, so the second item is still a ".jpg".
    EXPECT_EQ(QFileInfo(second.trashedPath).fileName(), "x 2.jpg");
    EXPECT_EQ(readAll(first.trashedPath), "a");
    EXPECT_EQ(readAll(second.trashedPath), "b");
    EXPECT_TRUE(QFileInfo::exists(FreedesktopTrash::infoPathFor(second.trashedPath)));
}

TEST(FreedesktopTrashTest, PutBackOntoATakenPlaceChangesNothing)
{
    PrivateHome env;
    test::TempFolder photos;
    ASSERT_TRUE(photos.write("x.jpg", "old"));
    const auto trashed = FreedesktopTrash::put(photos.file("x.jpg"));
    ASSERT_EQ(trashed.error, 0);
    ASSERT_TRUE(photos.write("x.jpg", "new"));
    // The newer file must survive, so the move back may not replace an existing name as a plain
    // rename() would.
    EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, photos.file("x.jpg")), EEXIST);
    EXPECT_EQ(photos.read("x.jpg"), "new");
    EXPECT_EQ(readAll(trashed.trashedPath), "old");
    EXPECT_TRUE(QFileInfo::exists(FreedesktopTrash::infoPathFor(trashed.trashedPath)));
}

TEST(FreedesktopTrashTest, MissingFileIsNotTrashed)
{
    PrivateHome env;
    test::TempFolder photos;
    const auto trashed = FreedesktopTrash::put(photos.file("none.jpg"));
    EXPECT_EQ(trashed.error, ENOENT);
    EXPECT_TRUE(trashed.trashedPath.isEmpty());
    // Also holds when the folder was never made, as a missing folder counts as empty.
    EXPECT_TRUE(QDir(env.home.path() + "/data/Trash/info").isEmpty());
}

// Includes hidden names, so a leftover dot file would show. A folder that does not exist gives an
// empty list, which the case without a Trash relies on.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Run as an ordinary user by FreedesktopTrashAsUserTest below (root may write any folder).
TEST(FreedesktopTrashTest, NothingMovesWhereTheUserMayNotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder";
    // The folder that loses its write permission. The item's own folder counts as well, because
    // moving a file out changes the folder it leaves.
    enum class Closed { dataFolder, infoFolder, itemsFolder };
    struct Case {
        const char* name;
        Closed closed;
    };
    const Case cases[] = {
        { "the Trash cannot be made", Closed::dataFolder },
        { "the Trash's info folder is closed", Closed::infoFolder },
        { "the item's folder is closed", Closed::itemsFolder },
    };
    for (const Case& c : cases) {
        PrivateHome env;
        test::TempFolder photos;
        ASSERT_TRUE(photos.write("beach.jpg", "sand"));
        const QString data = env.home.path() + "/data";
        const QString trash = data + "/Trash";
        // For dataFolder just the data folder is made, so put() has to create the Trash itself and
        // fails at that.
        ASSERT_TRUE(QDir().mkpath(c.closed == Closed::dataFolder ? data : trash + "/files"));
        ASSERT_TRUE(QDir().mkpath(c.closed == Closed::dataFolder ? data : trash + "/info"));
        const QString closed = c.closed == Closed::dataFolder
            ? data
            : (c.closed == Closed::infoFolder ? trash + "/info" : photos.path());
        // 0555 still allows listing and passing through, but no adding, renaming or removing of
        // entries. The mode is set back at the end of the round so that the folder can be cleaned
        // up.
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);

        const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(photos.file("beach.jpg"));
        EXPECT_EQ(trashed.error, EACCES) << c.name;
        EXPECT_TRUE(trashed.trashedPath.isEmpty()) << c.name;
        EXPECT_EQ(photos.read("beach.jpg"), "sand") << c.name;
        // Nor is an info file left behind for an item that never came.
        EXPECT_EQ(entries(trash + "/info"), QStringList()) << c.name;
        EXPECT_EQ(entries(trash + "/files"), QStringList()) << c.name;
        ::chmod(QFile::encodeName(closed).constData(), 0700);
    }

    // Put back into a folder closed since: the item stays in the Trash with its info.
    PrivateHome env;
    test::TempFolder photos;
    ASSERT_TRUE(photos.write("beach.jpg", "sand"));
    const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(photos.file("beach.jpg"));
    ASSERT_EQ(trashed.error, 0);
    // Closed only after put() has succeeded, so the refusal below comes from the way back.
    ASSERT_EQ(::chmod(QFile::encodeName(photos.path()).constData(), 0555), 0);
    EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, photos.file("beach.jpg")), EACCES);
    EXPECT_EQ(readAll(trashed.trashedPath), "sand");
    EXPECT_TRUE(QFileInfo::exists(FreedesktopTrash::infoPathFor(trashed.trashedPath)));
    EXPECT_EQ(entries(photos.path()), QStringList());
    ::chmod(QFile::encodeName(photos.path()).constData(), 0700);
}

TEST(FreedesktopTrashAsUserTest, NothingMovesWhereAnOrdinaryUserMayNotWrite)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The test is named by a string, so renaming it means changing this text as well.
    EXPECT_TRUE(user.run({ QStringLiteral("FreedesktopTrashTest.NothingMovesWhereTheUserMayNotWrite") }));
}

TEST(FreedesktopTrashTest, FileOnAnotherDriveGoesToThatDrivesTrash)
{
    PrivateHome env;
    struct stat shm { };
    struct stat home { };
    // Equal device numbers mean one file system, where the item would go to the home Trash and the
    // test would prove nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0
        || ::stat(QFile::encodeName(env.home.path()).constData(), &home) != 0 || shm.st_dev == home.st_dev)
        GTEST_SKIP() << "no second writable file system";
    const QString drivesTrash = "/dev/shm/.Trash-" + QString::number(::getuid());
    // Noted before put() may create the folder, so that the cleanup removes it only if it was not
    // there before.
    const bool hadTrash = QFileInfo::exists(drivesTrash);
    // The process id keeps runs at the same time apart and appears again in the expected Path
    // line.
    const QString folder = "/dev/shm/vt-trash-" + QString::number(::getpid());
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    ASSERT_TRUE(QFile(folder + "/a.jpg").open(QIODevice::WriteOnly));

    const auto trashed = FreedesktopTrash::put(folder + "/a.jpg");
    EXPECT_EQ(trashed.error, 0);
    // Both places are accepted, since the machine may have a shared ".Trash" at the top of this
    // file system.
    EXPECT_TRUE(trashed.trashedPath.startsWith(drivesTrash + "/files/")
        || trashed.trashedPath.startsWith("/dev/shm/.Trash/"))
        << qPrintable(trashed.trashedPath);
    const QByteArray info = readAll(FreedesktopTrash::infoPathFor(trashed.trashedPath));
    // A drive's Trash records the path from the drive's top.
    EXPECT_TRUE(info.contains("\nPath=vt-trash-" + QByteArray::number(::getpid()) + "/a.jpg\n"))
        << info.constData();
    // Given a folder on the drive, the list must include the "files" folder that put() chose.
    EXPECT_TRUE(FreedesktopTrash::filesFolders({ folder }).contains(QFileInfo(trashed.trashedPath).path()));
    EXPECT_EQ(FreedesktopTrash::putBack(trashed.trashedPath, folder + "/a.jpg"), 0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.jpg"));
    QDir(folder).removeRecursively();
    if (!hadTrash)
        QDir(drivesTrash).removeRecursively();
}

// Gives 0 when there is no such entry. lstat() reports a link's own inode, not its target's.
quint64 inodeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// What the desktop's Trash client put in the Trash is found there by its inode
// while its ".trashinfo" is beside it, and in a drive's Trash only while that
// Trash is the user's alone.
TEST(FreedesktopTrashTest, ItemsTheDesktopTrashedAreFoundByInodeWithTheirTrashInfo)
{
    PrivateHome env;
    test::TempFolder photos;
    for (const char* name : { "a.jpg", "b.jpg", "other.jpg" })
        ASSERT_TRUE(photos.write(name, name));
    // Read before trashing, while the files are still at these paths; a rename within one file
    // system keeps the inode number.
    const quint64 a = inodeOf(photos.file("a.jpg"));
    const quint64 b = inodeOf(photos.file("b.jpg"));
    const quint64 other = inodeOf(photos.file("other.jpg"));
    ASSERT_FALSE(
        test::DesktopTrash::trash({ photos.file("a.jpg"), photos.file("b.jpg"), photos.file("other.jpg") }));
    const QString trash = env.home.path() + "/data/Trash";
    ASSERT_EQ(readAll(trash + "/files/a.jpg"), "a.jpg");
    // Its ".trashinfo" gone: no longer an item of the Trash.
    ASSERT_TRUE(QFile::remove(trash + "/info/b.jpg.trashinfo"));

    // Both inodes are asked for, so the missing b comes from its removed info file.
    const QMultiHash<quint64, QString> found
        = FreedesktopTrash::trashedWithInodes({ photos.file("a.jpg") }, { a, b });
    EXPECT_EQ(found.values(a), QStringList { trash + "/files/a.jpg" });
    EXPECT_TRUE(found.values(b).isEmpty());
    // Only the inodes asked for.
    EXPECT_FALSE(found.contains(other));
    EXPECT_TRUE(FreedesktopTrash::trashedWithInodes({ photos.file("a.jpg") }, {}).isEmpty());

    // A drive of its own: an ext4 image mounted through a loop device.
    const test::Ext4Folder drive(test::Ext4Folder::Births::notKept);
    // The skip ends the test here, with the home Trash checks above already done.
    if (!drive.unavailable().isEmpty())
        GTEST_SKIP() << "the cases of a drive's Trash: " << drive.unavailable().toStdString();
    const QString top = QFileInfo(drive.path()).path();
    const QString uid = QString::number(::getuid());
    struct Case {
        const char* name;
        QString trash; // the drive's Trash the client uses
        std::function<bool()> spoil; // what befalls it then; empty: nothing
        bool found;
    };
    const QString own = top + "/.Trash-" + uid;
    const QString shared = top + "/.Trash";
    const auto mode = [](const QString& path, mode_t bits) {
        // Copies its arguments because the returned function runs later, once the client has
        // filled the Trash.
        return [path, bits] { return ::chmod(QFile::encodeName(path).constData(), bits) == 0; };
    };
    // What counts is who else can change the folder: 0755 lets others only read, while 0775 lets
    // the group write. In a folder open to everyone, the sticky bit stops users from renaming or
    // removing each other's entries; 01777 has it and 0777 lacks it.
    const QList<Case> cases {
        { "the drive's own Trash of the user", own, {}, true },
        { "that Trash made 0755, as other tools make it", own, mode(own, 0755), true },
        { "that Trash writable by its group", own, mode(own, 0775), false },
        { "the user's folder of the drive's shared Trash", shared + "/" + uid, {}, true },
        { "the shared Trash without its sticky bit", shared + "/" + uid, mode(shared, 0777), false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are cleared each round, since a shared Trash left from an earlier case would draw
        // the client away from the user's own.
        QDir(own).removeRecursively();
        QDir(shared).removeRecursively();
        // The client takes the shared Trash when there is one.
        if (c.trash.startsWith(shared + "/")) {
            // mkdir applies the umask, so the full mode needs a separate chmod.
            ASSERT_TRUE(QDir().mkdir(shared) && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        }
        // A new name each round, c0.jpg to c4.jpg, so the expected paths cannot match an item of
        // an earlier case.
        const QString name = QString("c%1.jpg").arg(n++);
        ASSERT_TRUE(QFile(drive.file(name)).open(QIODevice::WriteOnly));
        const quint64 inode = inodeOf(drive.file(name));
        ASSERT_FALSE(test::DesktopTrash::trash({ drive.file(name) }));
        // Confirms that the client used the expected Trash; otherwise an empty result below could
        // come from a misplaced item instead of the permissions.
        ASSERT_TRUE(QFileInfo::exists(c.trash + "/files/" + name));
        ASSERT_TRUE(QFileInfo::exists(c.trash + "/info/" + name + ".trashinfo"));
        if (c.spoil) {
            ASSERT_TRUE(c.spoil());
        }
        // "x.jpg" is never created: a path need not exist for the Trash of its drive to be
        // searched.
        const QStringList at
            = FreedesktopTrash::trashedWithInodes({ drive.file("x.jpg") }, { inode }).values(inode);
        EXPECT_EQ(at, c.found ? QStringList { c.trash + "/files/" + name } : QStringList());
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        ::chmod(QFile::encodeName(own).constData(), 0700);
    }
}

} // namespace
} // namespace vt
