#include "platform/NoReplaceMove.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {
namespace {

using NoReplaceMove::ScopedSysCalls;
using NoReplaceMove::SysCalls;

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xff);
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How the file system answers: exclusive rename, only hard links, or neither.
enum class Drive { exclusiveRename, linksOnly, placeholderOnly };

SysCalls callsFor(Drive drive)
{
    SysCalls calls;
    if (drive == Drive::exclusiveRename)
        return calls;
    calls.renameat2 = [](const char*, const char*, unsigned) {
        errno = EINVAL;
        return -1;
    };
    if (drive == Drive::placeholderOnly)
        calls.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
    return calls;
}

class NoReplaceMoveDrives : public testing::TestWithParam<Drive> { };

TEST_P(NoReplaceMoveDrives, TakesFreeNamesAndNeverReplacesATakenOne)
{
    ScopedSysCalls calls(callsFor(GetParam()));
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "first"));
    ASSERT_TRUE(folder.write(QStringLiteral("b.jpg"), "second"));

    EXPECT_EQ(NoReplaceMove::move(folder.file("a.jpg"), folder.file("b.jpg"), false), EEXIST);
    EXPECT_EQ(folder.read("a.jpg"), "first");
    EXPECT_EQ(folder.read("b.jpg"), "second");

    EXPECT_EQ(NoReplaceMove::move(folder.file("a.jpg"), folder.file("c.jpg"), false), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file("a.jpg")));
    EXPECT_EQ(folder.read("c.jpg"), "first");

    EXPECT_EQ(NoReplaceMove::move(folder.file("gone.jpg"), folder.file("d.jpg"), false), ENOENT);
    EXPECT_EQ(entries(folder.path()), (QStringList { "b.jpg", "c.jpg" }));
}

TEST_P(NoReplaceMoveDrives, MovesFoldersWithTheirContents)
{
    ScopedSysCalls calls(callsFor(GetParam()));
    test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("Shoot.pkg/inner"));
    ASSERT_TRUE(folder.write("Shoot.pkg/inner/x.raw", "raw"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("Taken"));

    EXPECT_EQ(NoReplaceMove::move(folder.file("Shoot.pkg"), folder.file("Taken"), false), EEXIST);
    EXPECT_EQ(NoReplaceMove::move(folder.file("Shoot.pkg"), folder.file("Moved.pkg"), false), 0);
    EXPECT_EQ(folder.read("Moved.pkg/inner/x.raw"), "raw");
    EXPECT_FALSE(QFileInfo::exists(folder.file("Shoot.pkg")));
}

INSTANTIATE_TEST_SUITE_P(All, NoReplaceMoveDrives,
    testing::Values(Drive::exclusiveRename, Drive::linksOnly, Drive::placeholderOnly));

TEST(NoReplaceMoveTest, HardLinkAtTheTargetIsAnotherNameNotAFreeOne)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("a.jpg", "x"));
    ASSERT_EQ(::link(QFile::encodeName(folder.file("a.jpg")), QFile::encodeName(folder.file("b.jpg"))), 0);
    EXPECT_TRUE(NoReplaceMove::sameFile(folder.file("a.jpg"), folder.file("b.jpg")));
    EXPECT_EQ(NoReplaceMove::move(folder.file("a.jpg"), folder.file("b.jpg"), false), EEXIST);
    EXPECT_TRUE(QFileInfo::exists(folder.file("a.jpg")));
}

TEST(NoReplaceMoveTest, FailedPlaceholderRenameLeavesNoPlaceholder)
{
    SysCalls calls = callsFor(Drive::placeholderOnly);
    calls.rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    ScopedSysCalls scoped(calls);
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("a.jpg", "x"));
    EXPECT_EQ(NoReplaceMove::move(folder.file("a.jpg"), folder.file("b.jpg"), false), EACCES);
    EXPECT_EQ(entries(folder.path()), QStringList { "a.jpg" });
}

// A second file system for moves across drives: the shared-memory tmpfs when
// it is writable and not the temporary folder's own.
QString otherDrive(const QString& near)
{
    struct stat a { };
    struct stat b { };
    if (::stat("/dev/shm", &b) != 0 || ::access("/dev/shm", W_OK) != 0
        || ::stat(QFile::encodeName(near).constData(), &a) != 0 || a.st_dev == b.st_dev)
        return {};
    return QStringLiteral("/dev/shm");
}

struct OtherDriveFolder {
    OtherDriveFolder(const QString& near)
    {
        const QString base = otherDrive(near);
        if (!base.isEmpty()) {
            path = base + QStringLiteral("/vt-move-") + QString::number(::getpid()) + u'-'
                + QString::number(quintptr(this), 16);
            if (!QDir().mkpath(path))
                path.clear();
        }
    }
    ~OtherDriveFolder()
    {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
    QString path;
};

struct AcrossCase {
    const char* name;
    bool unnamedCopies; // the file system can make a file without a name
};

class NoReplaceMoveAcross : public testing::TestWithParam<AcrossCase> { };

TEST_P(NoReplaceMoveAcross, CopiesWholeKeepsModeAndTimesAndLeavesNoPartial)
{
    test::TempFolder folder;
    OtherDriveFolder other(folder.path());
    if (other.path.isEmpty())
        GTEST_SKIP() << "no second file system to move to";
    SysCalls calls;
    if (!GetParam().unnamedCopies)
        calls.openTemporary = [](const char*, int, mode_t) {
            errno = EOPNOTSUPP;
            return -1;
        };
    ScopedSysCalls scoped(calls);
    const QByteArray bytes = pattern(300000);
    ASSERT_TRUE(folder.write("clip.mov", bytes));
    const QByteArray source = QFile::encodeName(folder.file("clip.mov"));
    ASSERT_EQ(::chmod(source, 0640), 0);
    const struct timespec times[2] = { { 1000000000, 5 }, { 1200000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, source.constData(), times, 0), 0);

    const QString target = other.path + QStringLiteral("/clip.mov");
    EXPECT_EQ(NoReplaceMove::move(folder.file("clip.mov"), target, false), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file("clip.mov")));
    EXPECT_EQ(contents(target), bytes);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(entries(other.path), QStringList { "clip.mov" });

    // Back again onto a taken name: refused, both stay.
    ASSERT_TRUE(folder.write("clip.mov", "other"));
    EXPECT_EQ(NoReplaceMove::move(target, folder.file("clip.mov"), false), EEXIST);
    EXPECT_EQ(folder.read("clip.mov"), "other");
    EXPECT_EQ(contents(target), bytes);
}

INSTANTIATE_TEST_SUITE_P(All, NoReplaceMoveAcross,
    testing::Values(AcrossCase { "unnamed", true }, AcrossCase { "partialName", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoReplaceMoveTest, SourceThatCannotGoTakesBackTheCopy)
{
    test::TempFolder folder;
    OtherDriveFolder other(folder.path());
    if (other.path.isEmpty())
        GTEST_SKIP() << "no second file system to move to";
    SysCalls calls;
    const QByteArray source = QFile::encodeName(folder.file("a.jpg"));
    calls.unlink = [source](const char* path) {
        if (source == path) {
            errno = EACCES;
            return -1;
        }
        return ::unlink(path);
    };
    ScopedSysCalls scoped(calls);
    ASSERT_TRUE(folder.write("a.jpg", "photo"));
    EXPECT_EQ(NoReplaceMove::move(folder.file("a.jpg"), other.path + "/a.jpg", false), EACCES);
    EXPECT_EQ(folder.read("a.jpg"), "photo");
    EXPECT_TRUE(entries(other.path).isEmpty());
}

// Where a move across drives is killed.
struct KillCase {
    const char* name;
    int afterWrites; // killed at this write call; -1: not while copying
    bool atLink; // killed as the copy would get its name
    bool atSourceRemoval; // killed as the source would go
};

class NoReplaceMoveKilled : public testing::TestWithParam<KillCase> { };

TEST_P(NoReplaceMoveKilled, LeavesTheFileWholeAndNoPartialBehind)
{
    test::TempFolder folder;
    OtherDriveFolder other(folder.path());
    if (other.path.isEmpty())
        GTEST_SKIP() << "no second file system to move to";
    const QByteArray bytes = pattern(1 << 20);
    ASSERT_TRUE(folder.write("a.raw", bytes));
    const QString target = other.path + QStringLiteral("/a.raw");
    const KillCase kill = GetParam();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SysCalls calls;
        auto writes = std::make_shared<int>(0);
        calls.write = [kill, writes](int fd, const void* data, size_t size) {
            if ((*writes)++ == kill.afterWrites)
                ::_exit(9);
            return ::write(fd, data, size);
        };
        if (kill.atLink)
            calls.linkTemporary = [](int, const char*) -> int { ::_exit(9); };
        if (kill.atSourceRemoval)
            calls.unlink = [](const char*) -> int { ::_exit(9); };
        ScopedSysCalls scoped(calls);
        ::_exit(NoReplaceMove::move(folder.file("a.raw"), target, false) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);

    const bool atSource = QFileInfo::exists(folder.file("a.raw"));
    const bool atTarget = QFileInfo::exists(target);
    EXPECT_TRUE(atSource || atTarget);
    if (atSource) {
        EXPECT_EQ(folder.read("a.raw"), bytes);
    }
    if (atTarget) {
        EXPECT_EQ(contents(target), bytes);
    }
    EXPECT_EQ(entries(folder.path()), atSource ? QStringList { "a.raw" } : QStringList {});
    EXPECT_EQ(entries(other.path), atTarget ? QStringList { "a.raw" } : QStringList {});
}

INSTANTIATE_TEST_SUITE_P(All, NoReplaceMoveKilled,
    testing::Values(KillCase { "firstWrite", 0, false, false }, KillCase { "midCopy", 7, false, false },
        KillCase { "lastWrite", 15, false, false }, KillCase { "naming", -1, true, false },
        KillCase { "sourceRemoval", -1, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
