#include "fileops/DiskMoves.h"

#include "FileOpsFixtures.h"
#include "library/MovedFileFacts.h"
#include "support/ReusedNumber.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vt {
namespace {

// Files moved from "from/" to "to/", recorded as the application records them.
struct Moved {
    test::TempFolder folder;
    QList<MovedFile> moves;

    explicit Moved(const QStringList& names)
    {
        QDir(folder.path()).mkpath("from");
        QDir(folder.path()).mkpath("to");
        for (const QString& name : names) {
            folder.write("to/" + name, name.toUtf8());
            moves << MovedFileFacts::record(QUuid::createUuid(), at("from/" + name), at("to/" + name));
        }
    }
    QString at(const QString& name) const { return folder.file(name); }
    // Another file under the name, made while the old one still exists.
    void replace(const QString& name)
    {
        folder.write(name + ".new", "other");
        ::rename(QFile::encodeName(at(name + ".new")).constData(), QFile::encodeName(at(name)).constData());
    }
};

TEST(DiskMovesTest, MovingBackSortsEveryFileByWhatStandsInTheWay)
{
    Moved m({ "ok.jpg", "gone.jpg", "changed.jpg", "blocked.jpg", "kept.jpg" });
    QFile::remove(m.at("to/gone.jpg"));
    m.replace("to/changed.jpg");
    m.folder.write("from/blocked.jpg", "newcomer");
    m.folder.write("from/kept.jpg", "newcomer");
    const QHash<QUuid, QString> keepBoth { { m.moves[4].id, m.at("from/kept 2.jpg") } };

    EXPECT_EQ(DiskMoves::moveBackOccupied(m.moves), (QList<MovedFile> { m.moves[3], m.moves[4] }));
    const DiskMoves::MoveBack back = DiskMoves::moveBack(m.moves, keepBoth, nullptr);
    ASSERT_EQ(back.result.restored.size(), 2);
    EXPECT_EQ(back.result.restored[0].originalURL, m.at("from/ok.jpg"));
    EXPECT_EQ(back.result.restored[0].destinationURL, m.at("to/ok.jpg"));
    EXPECT_EQ(back.result.restored[1].originalURL, m.at("from/kept 2.jpg"));
    EXPECT_EQ(back.result.goneFromDestination, QList<MovedFile> { m.moves[1] });
    EXPECT_EQ(back.result.changedAtDestination, QList<MovedFile> { m.moves[2] });
    EXPECT_EQ(back.result.blocked, QList<MovedFile> { m.moves[3] });
    EXPECT_EQ(m.folder.read("from/ok.jpg"), "ok.jpg");
    EXPECT_EQ(m.folder.read("from/kept 2.jpg"), "kept.jpg");
    EXPECT_EQ(m.folder.read("from/blocked.jpg"), "newcomer");
    EXPECT_EQ(m.folder.read("to/blocked.jpg"), "blocked.jpg");
    EXPECT_EQ(back.relinkBack.value(m.moves[4].id), m.at("from/kept 2.jpg"));
}

TEST(DiskMovesTest, MovingForwardMovesAllOrNone)
{
    Moved m({ "a.jpg", "b.jpg" });
    // As after an undo: the files are back where they were.
    QList<MovedFile> back;
    for (const MovedFile& move : m.moves) {
        ASSERT_EQ(::rename(QFile::encodeName(move.destinationURL).constData(),
                      QFile::encodeName(move.originalURL).constData()),
            0);
        back << move;
    }
    m.folder.write("to/b.jpg", "newcomer");
    DiskMoves::MoveForward refused = DiskMoves::moveForward(back, {}, nullptr);
    EXPECT_EQ(refused.refused, 1);
    EXPECT_TRUE(refused.done.isEmpty());
    EXPECT_EQ(m.folder.read("from/a.jpg"), "a.jpg");

    EXPECT_EQ(DiskMoves::moveForwardOccupied(back), QList<MovedFile> { back[1] });
    const DiskMoves::MoveForward done
        = DiskMoves::moveForward(back, { { back[1].id, m.at("to/b 2.jpg") } }, nullptr);
    EXPECT_EQ(done.refused, 0);
    EXPECT_EQ(done.failed, 0);
    ASSERT_EQ(done.done.size(), 2);
    EXPECT_EQ(done.relink.value(back[1].id), m.at("to/b 2.jpg"));
    EXPECT_EQ(m.folder.read("to/a.jpg"), "a.jpg");
    EXPECT_EQ(m.folder.read("to/b 2.jpg"), "b.jpg");
    EXPECT_EQ(m.folder.read("to/b.jpg"), "newcomer");
}

TEST(DiskMovesTest, StoppingLeavesTheRestUntouched)
{
    Moved m({ "a.jpg", "b.jpg" });
    ImageLibrary::MoveWork work(2, "Undo of a move");
    work.stop = true;
    const DiskMoves::MoveBack back = DiskMoves::moveBack(m.moves, {}, &work);
    EXPECT_EQ(back.result.untouched, m.moves);
    EXPECT_EQ(work.done, 0);
    EXPECT_TRUE(QFileInfo::exists(m.at("to/a.jpg")));
    // Local files never need a progress display.
    EXPECT_EQ(DiskMoves::moveWorkIfNeeded(m.moves, "x"), nullptr);
}

TEST(DiskMovesTest, RecordWithoutIdentityNeedsExactSizeAndTime)
{
    Moved m({ "a.jpg" });
    MovedFile record = m.moves[0];
    record.identity.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(record, m.at("to/a.jpg")));
    record.modified->secondsSince2001 += 1;
    EXPECT_FALSE(MovedFileFacts::isSameFile(record, m.at("to/a.jpg")));
    record.modified.reset();
    EXPECT_FALSE(MovedFileFacts::isSameFile(record, m.at("to/a.jpg")));
}

// A folder on the shared-memory tmpfs, when that is another drive than `near`.
struct OtherDrive {
    explicit OtherDrive(const QString& near)
    {
        struct stat a { };
        struct stat b { };
        if (::stat("/dev/shm", &b) == 0 && ::access("/dev/shm", W_OK) == 0
            && ::stat(QFile::encodeName(near).constData(), &a) == 0 && a.st_dev != b.st_dev) {
            dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vt-diskmoves-XXXXXX"));
            if (!dir->isValid())
                dir.reset();
        }
    }
    std::unique_ptr<QTemporaryDir> dir;
};

QByteArray attribute(const QString& path, const char* name)
{
    QByteArray value(256, '\0');
    const ssize_t got
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return got < 0 ? QByteArray() : value.left(got);
}

// Undo of a drag-out onto another drive, then its redo: the file comes back
// and goes again with its tags, mode and time, and its record still knows it
// by size and time to the nanosecond.
TEST(DiskMovesTest, UndoAndRedoAcrossDrivesKeepTheFileWhole)
{
    test::TempFolder disk;
    const OtherDrive other(disk.path());
    if (!other.dir)
        GTEST_SKIP() << "no second file system to move to";
    const QString dropped = other.dir->filePath("IMG_0001.JPG");
    const QString original = disk.file("IMG_0001.JPG");
    {
        QFile file(dropped);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the picture");
    }
    const QByteArray native = QFile::encodeName(dropped);
    ASSERT_EQ(::chmod(native.constData(), 0604), 0);
    ASSERT_EQ(::setxattr(native.constData(), "user.xdg.tags", "Beach", 5, 0), 0);
    ASSERT_EQ(::setxattr(native.constData(), "user.xdg.comment", "sunset", 6, 0), 0);
    const struct timespec times[2] = { { 1200000000, 0 }, { 1200000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    const MovedFile record = MovedFileFacts::record(QUuid::createUuid(), original, dropped);

    const DiskMoves::MoveBack back = DiskMoves::moveBack({ record }, {}, nullptr);
    ASSERT_EQ(back.result.restored.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dropped));
    const auto whole = [](const QString& path) {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
        EXPECT_EQ(attribute(path, "user.xdg.tags"), "Beach");
        EXPECT_EQ(attribute(path, "user.xdg.comment"), "sunset");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the picture");
    };
    whole(original);
    MovedFile restored = back.result.restored.at(0);
    ASSERT_TRUE(restored.identity);
    restored.identity->origin.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(restored, original));

    const DiskMoves::MoveForward forward = DiskMoves::moveForward(back.result.restored, {}, nullptr);
    EXPECT_EQ(forward.refused, 0);
    ASSERT_EQ(forward.done.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(original));
    whole(dropped);
}

// ext4 gives a deleted file's number to the next new file at once: undo and
// redo never take that file for the moved one, with or without its origin.
TEST(DiskMovesTest, ARecordIsNeverTheNewFileGivenItsNumber)
{
    const test::Ext4Folder folder;
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    const QString moved = folder.file("a.jpg");
    MovedFile record;
    const auto reused
        = test::reuseNumber(moved, folder.file("c.jpg"), false, "old picture", "another, larger picture",
            [&] { record = MovedFileFacts::record(QUuid::createUuid(), folder.file("from.jpg"), moved); });
    ASSERT_TRUE(reused) << "the number was never given again";
    ASSERT_TRUE(record.identity && record.identity->origin);
    EXPECT_FALSE(MovedFileFacts::isSameFile(record, reused->newPath));
    MovedFile stored = record;
    stored.identity->origin.reset();
    EXPECT_FALSE(MovedFileFacts::isSameFile(stored, reused->newPath));

    // The file itself, renamed into another folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath("sub"));
    record = MovedFileFacts::record(QUuid::createUuid(), folder.file("from.jpg"), reused->newPath);
    ASSERT_TRUE(QFile::rename(reused->newPath, folder.file("sub/c.jpg")));
    EXPECT_TRUE(MovedFileFacts::isSameFile(record, folder.file("sub/c.jpg")));
    stored = record;
    stored.identity->origin.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(stored, folder.file("sub/c.jpg")));
}

} // namespace
} // namespace vt
