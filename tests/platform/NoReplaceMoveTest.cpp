#include "platform/NoReplaceMove.h"

#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// The extended attributes of a file, by name.
QMap<QByteArray, QByteArray> attributesOf(const QString& path)
{
    QMap<QByteArray, QByteArray> found;
    const QByteArray native = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t size = ::llistxattr(native.constData(), names.data(), size_t(names.size()));
    if (size <= 0)
        return found;
    for (const QByteArray& name : names.left(size).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t got
            = ::lgetxattr(native.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got >= 0)
            found.insert(name, value.left(got));
    }
    return found;
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0)
        == 0;
}

// An access list giving user 1234 read access besides the owner, as the
// kernel keeps it in system.posix_acl_access.
QByteArray accessListForUser1234()
{
    QByteArray bytes;
    const auto put = [&bytes](quint32 value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    };
    put(2, 4); // version
    const quint32 none = 0xffffffff;
    const quint32 entries[][3]
        = { { 0x01, 6, none }, { 0x02, 4, 1234 }, { 0x04, 4, none }, { 0x10, 4, none }, { 0x20, 0, none } };
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return bytes;
}

// A file capability (cap_net_bind_service permitted): only a caller with
// CAP_SETFCAP may write it, anyone may read it.
QByteArray bindServiceCapability()
{
    QByteArray bytes(20, '\0');
    bytes[3] = 0x02; // revision 2, little-endian magic
    bytes[5] = 0x04; // bit 10 of the permitted set
    return bytes;
}

// Both folders keep access lists (tmpfs may be built without them).
bool keepAccessLists(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString probe = folder + QStringLiteral("/.acl-probe");
        QFile(probe).open(QIODevice::WriteOnly);
        const bool kept = setAttribute(probe, "system.posix_acl_access", accessListForUser1234());
        QFile::remove(probe);
        if (!kept)
            return false;
    }
    return true;
}

struct AttributeCase {
    const char* name;
    bool toOtherDrive; // from the disk to tmpfs, else back
    bool unnamedCopies;
    bool keepSource; // copyComplete rather than a move
};

class NoReplaceMoveAttributes : public testing::TestWithParam<AttributeCase> { };

// The undo of a drag-out to another drive, a put-back from a drive's Trash:
// the file arrives as a move on one drive would leave it.
TEST_P(NoReplaceMoveAttributes, ACopyAcrossDrivesKeepsBytesModeTimesAndAttributes)
{
    const AttributeCase c = GetParam();
    test::TempFolder disk;
    OtherDriveFolder other(disk.path());
    if (other.path.isEmpty())
        GTEST_SKIP() << "no second file system to move to";
    const QString fromFolder = c.toOtherDrive ? disk.path() : other.path;
    const QString toFolder = c.toOtherDrive ? other.path : disk.path();
    SysCalls calls;
    if (!c.unnamedCopies)
        calls.openTemporary = [](const char*, int, mode_t) {
            errno = EOPNOTSUPP;
            return -1;
        };
    ScopedSysCalls scoped(calls);

    const QString source = fromFolder + QStringLiteral("/IMG_0001.JPG");
    const QByteArray bytes = pattern(200000);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QByteArray native = QFile::encodeName(source);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    ASSERT_TRUE(setAttribute(source, "user.xdg.tags", "Beach,Family"));
    ASSERT_TRUE(setAttribute(source, "user.com.vantorelle.note", QByteArray("kept\0binary", 11)));
    const bool lists = keepAccessLists({ fromFolder, toFolder });
    if (lists) {
        ASSERT_TRUE(setAttribute(source, "system.posix_acl_access", accessListForUser1234()));
    }
    // Root may write a file capability, so the copy keeps it too.
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_TRUE(setAttribute(source, "security.capability", bindServiceCapability()));
    }
    const struct timespec times[2] = { { 1100000000, 987654321 }, { 1200000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    const QMap<QByteArray, QByteArray> before = attributesOf(source);
    ASSERT_TRUE(before.contains("user.xdg.tags"));
    ASSERT_EQ(before.contains("system.posix_acl_access"), lists);

    const QString target = toFolder + QStringLiteral("/IMG_0001.JPG");
    const int error = c.keepSource ? NoReplaceMove::copyComplete(source, target)
                                   : NoReplaceMove::move(source, target, false);
    ASSERT_EQ(error, 0) << std::strerror(error);
    EXPECT_EQ(QFileInfo::exists(source), c.keepSource);
    // Before the bytes are read, which sets the access time.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_atim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_atim.tv_nsec, 987654321);
    EXPECT_EQ(contents(target), bytes);
    const QMap<QByteArray, QByteArray> after = attributesOf(target);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.value("user.xdg.tags"), "Beach,Family");
    EXPECT_EQ(after.contains("security.capability"), privileged);
    EXPECT_EQ(entries(toFolder), QStringList { "IMG_0001.JPG" });
}

INSTANTIATE_TEST_SUITE_P(All, NoReplaceMoveAttributes,
    testing::Values(AttributeCase { "toOtherDrive", true, true, false },
        AttributeCase { "toOtherDriveByPartialName", true, false, false },
        AttributeCase { "back", false, true, false },
        AttributeCase { "backByPartialName", false, false, false },
        AttributeCase { "copyKeepingTheSource", true, true, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Run as the ordinary user on a file of its own that root gave a capability:
// the user may not write it, so the copy goes without it and keeps the rest.
TEST(NoReplaceMoveTest, AttributesTheUserMayNotWriteAreLeftOutOfTheMove)
{
    const QByteArray source = qgetenv("VT_TEST_CAPABLE_FILE");
    if (::geteuid() == 0 || source.isEmpty())
        GTEST_SKIP() << "run by NoReplaceMoveAsUserTest";
    const QString from = QFile::decodeName(source);
    ASSERT_EQ(attributesOf(from).value("security.capability"), bindServiceCapability());
    OtherDriveFolder other(QFileInfo(from).path());
    ASSERT_FALSE(other.path.isEmpty());
    const QString target = other.path + QStringLiteral("/a.jpg");
    ASSERT_EQ(NoReplaceMove::move(from, target, false), 0);
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(contents(target), "photo");
    const QMap<QByteArray, QByteArray> after = attributesOf(target);
    EXPECT_FALSE(after.contains("security.capability"));
    EXPECT_EQ(after.value("user.xdg.tags"), "Beach");
    EXPECT_EQ(after.value("user.com.vantorelle.note"), "kept");
}

TEST(NoReplaceMoveAsUserTest, AttributesTheUserMayNotWriteAreLeftOutOfTheMove)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    if (otherDrive(user.sharedFolder()).isEmpty())
        GTEST_SKIP() << "no second file system to move to";
    const QString folder = user.sharedFolder() + QStringLiteral("/users");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/a.jpg");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("photo");
    }
    // Owner first: a change of owner drops a file's capability.
    for (const QString& path : { folder, file })
        ASSERT_EQ(
            ::chown(QFile::encodeName(path).constData(), test::OrdinaryUser::kId, test::OrdinaryUser::kId),
            0);
    ASSERT_TRUE(setAttribute(file, "security.capability", bindServiceCapability()));
    ASSERT_TRUE(setAttribute(file, "user.xdg.tags", "Beach"));
    ASSERT_TRUE(setAttribute(file, "user.com.vantorelle.note", "kept"));
    EXPECT_TRUE(
        user.run({ QStringLiteral("NoReplaceMoveTest.AttributesTheUserMayNotWriteAreLeftOutOfTheMove") },
            { { QStringLiteral("VT_TEST_CAPABLE_FILE"), file } }));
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
