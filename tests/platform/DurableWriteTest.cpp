#include "platform/DurableWrite.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {
namespace {

using DurableWrite::ScopedSysCalls;
using DurableWrite::SysCalls;

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xff);
    return bytes;
}

TEST(DurableWriteTest, WritesNewFileAndReplacesExisting)
{
    test::TempFolder folder;
    const QString target = folder.file(QStringLiteral("catalog.data"));

    const QByteArray first = pattern(100000);
    DurableWrite::Result result = DurableWrite::writeFile(target, first);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("catalog.data")), first);

    const QByteArray second("shorter");
    result = DurableWrite::writeFile(target, second);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("catalog.data")), second);
    EXPECT_EQ(entries(folder.path()), QStringList { QStringLiteral("catalog.data") });

    ASSERT_TRUE(DurableWrite::writeFile(target, QByteArray()).ok);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST(DurableWriteTest, ModeOfNewAndReplacedFiles)
{
    struct Case {
        const char* name;
        std::optional<mode_t> existing; // mode of a file already at the target
        std::optional<mode_t> option;
        mode_t expected;
    };
    const Case cases[] = {
        { "new file, default mode", std::nullopt, std::nullopt, 0644 },
        { "new file, mode given", std::nullopt, 0600, 0600 },
        { "existing private file keeps its mode", 0600, std::nullopt, 0600 },
        { "existing executable keeps its mode", 0755, std::nullopt, 0755 },
        { "existing set-id file keeps its mode without the set-id bits", 06750, std::nullopt, 0750 },
        { "mode given wins over the existing one", 0600, 0640, 0640 },
    };
    const mode_t oldMask = ::umask(077); // the chosen mode is set exactly, whatever the umask
    for (const Case& c : cases) {
        test::TempFolder folder;
        const QString target = folder.file(QStringLiteral("file"));
        if (c.existing) {
            ASSERT_TRUE(folder.write(QStringLiteral("file"), "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *c.existing), 0);
        }
        DurableWrite::Options options;
        options.mode = c.option;
        const auto result = DurableWrite::writeFile(target, "new", options);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.message.toStdString();
        EXPECT_EQ(modeOf(target), c.expected) << c.name;
        EXPECT_EQ(folder.read(QStringLiteral("file")), QByteArray("new")) << c.name;
    }
    ::umask(oldMask);
}

TEST(DurableWriteTest, TemporaryFileIsExclusiveAndBesideTheTarget)
{
    test::TempFolder folder;
    const QString target = folder.file(QStringLiteral("target"));
    QList<QByteArray> opened;
    QList<int> flags;
    SysCalls calls;
    calls.open = [&](const char* path, int f, mode_t mode) {
        opened.append(path);
        flags.append(f);
        return ::open(path, f, mode);
    };
    ScopedSysCalls scope(calls);

    DurableWrite::Options options;
    options.temporaryPrefix = QStringLiteral(".part-of-");
    ASSERT_TRUE(DurableWrite::writeFile(target, "bytes", options).ok);

    ASSERT_GE(opened.size(), 1);
    const QFileInfo temporary(QString::fromUtf8(opened.first()));
    EXPECT_EQ(temporary.absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(temporary.fileName().startsWith(QStringLiteral(".part-of-")));
    EXPECT_GT(temporary.fileName().size(), QStringLiteral(".part-of-").size());
    EXPECT_TRUE(flags.first() & O_EXCL);
    EXPECT_TRUE(flags.first() & O_CREAT);
    EXPECT_FALSE(temporary.exists());
    EXPECT_EQ(folder.read(QStringLiteral("target")), QByteArray("bytes"));
}

TEST(DurableWriteTest, ShortWritesAndInterruptionsStillWriteEverything)
{
    test::TempFolder folder;
    const QString target = folder.file(QStringLiteral("target"));
    const QByteArray bytes = pattern(5000);
    int calls = 0;
    SysCalls sys;
    sys.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, std::min<size_t>(size, 7));
    };
    ScopedSysCalls scope(sys);
    const auto result = DurableWrite::writeFile(target, bytes);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("target")), bytes);
}

TEST(DurableWriteTest, FailureAtEachStepLeavesOldFileAndNoTemporary)
{
    struct Case {
        const char* step;
        int error;
        std::function<void(SysCalls&)> inject;
    };
    const auto failing = [](int error) {
        return [error](auto&&...) {
            errno = error;
            return -1;
        };
    };
    const Case cases[] = {
        { "create", EACCES, [&](SysCalls& s) { s.open = failing(EACCES); } },
        { "write", ENOSPC, [&](SysCalls& s) { s.write = failing(ENOSPC); } },
        { "write after a part", EIO,
            [](SysCalls& s) {
                auto done = std::make_shared<size_t>(0);
                s.write = [done](int fd, const void* data, size_t size) -> ssize_t {
                    if (*done >= 4096) {
                        errno = EIO;
                        return -1;
                    }
                    const ssize_t n = ::write(fd, data, std::min<size_t>(size, 4096));
                    *done += size_t(n);
                    return n;
                };
            } },
        { "mode", EPERM, [&](SysCalls& s) { s.fchmod = failing(EPERM); } },
        { "flush", EIO, [&](SysCalls& s) { s.fsync = failing(EIO); } },
        { "close", EDQUOT,
            [](SysCalls& s) {
                s.close = [](int fd) {
                    ::close(fd);
                    errno = EDQUOT;
                    return -1;
                };
            } },
        { "rename", EXDEV, [&](SysCalls& s) { s.rename = failing(EXDEV); } },
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        ASSERT_TRUE(folder.write(QStringLiteral("target"), "old content"));
        SysCalls sys;
        c.inject(sys);
        DurableWrite::Result result;
        {
            ScopedSysCalls scope(sys);
            result = DurableWrite::writeFile(folder.file(QStringLiteral("target")), pattern(20000));
        }
        EXPECT_FALSE(result.ok) << c.step;
        EXPECT_EQ(result.error, c.error) << c.step;
        EXPECT_FALSE(result.message.isEmpty()) << c.step;
        EXPECT_EQ(folder.read(QStringLiteral("target")), QByteArray("old content")) << c.step;
        EXPECT_EQ(entries(folder.path()), QStringList { QStringLiteral("target") }) << c.step;
    }
}

TEST(DurableWriteTest, FolderFlushAfterTheRename)
{
    struct Case {
        int error;
        bool ok;
    };
    for (const Case c : { Case { EIO, false }, Case { EINVAL, true } }) {
        test::TempFolder folder;
        ASSERT_TRUE(folder.write(QStringLiteral("target"), "old"));
        SysCalls sys;
        sys.fsync = [&](int fd) {
            struct stat st { };
            ::fstat(fd, &st);
            if (S_ISDIR(st.st_mode)) {
                errno = c.error;
                return -1;
            }
            return ::fsync(fd);
        };
        ScopedSysCalls scope(sys);
        const auto result = DurableWrite::writeFile(folder.file(QStringLiteral("target")), "new");
        EXPECT_EQ(result.ok, c.ok) << c.error;
        EXPECT_EQ(result.error, c.ok ? 0 : c.error);
        // The rename is done by then: the new bytes are in place either way.
        EXPECT_EQ(folder.read(QStringLiteral("target")), QByteArray("new"));
        EXPECT_EQ(entries(folder.path()), QStringList { QStringLiteral("target") });
    }
}

// A writer that dies half-way through must leave the old file in place.
TEST(DurableWriteTest, WriterDyingMidWayLeavesOldContent)
{
    enum class Death { ExitInsideWrite, KilledWhileWriting };
    for (const Death death : { Death::ExitInsideWrite, Death::KilledWhileWriting }) {
        test::TempFolder folder;
        const QString target = folder.file(QStringLiteral("catalog"));
        const QByteArray old = pattern(3000);
        ASSERT_TRUE(folder.write(QStringLiteral("catalog"), old));
        const QByteArray large(8 * 1024 * 1024, 'N');

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            size_t done = 0;
            SysCalls sys;
            sys.write = [&](int fd, const void* data, size_t size) -> ssize_t {
                if (done >= size_t(large.size()) / 2) {
                    if (death == Death::ExitInsideWrite)
                        ::_exit(0);
                    (void)!::write(ready[1], "x", 1);
                    for (;;)
                        ::pause();
                }
                const ssize_t n = ::write(fd, data, std::min<size_t>(size, 65536));
                if (n > 0)
                    done += size_t(n);
                return n;
            };
            ScopedSysCalls scope(sys);
            DurableWrite::writeFile(target, large);
            ::_exit(3); // the write must never get this far
        }
        ::close(ready[1]);
        char signal = 0;
        const ssize_t got = ::read(ready[0], &signal, 1);
        if (death == Death::KilledWhileWriting) {
            ASSERT_EQ(got, 1);
            ::kill(child, SIGKILL);
        }
        ::close(ready[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (death == Death::ExitInsideWrite) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }

        EXPECT_EQ(folder.read(QStringLiteral("catalog")), old);
        for (const QString& name : entries(folder.path())) {
            if (name == QStringLiteral("catalog"))
                continue;
            EXPECT_TRUE(name.startsWith(QStringLiteral(".vantorelle-part-"))) << name.toStdString();
            EXPECT_LT(QFileInfo(folder.file(name)).size(), large.size());
        }
    }
}

TEST(DurableWriteTest, SyncFolderReportsMissingFolder)
{
    test::TempFolder folder;
    EXPECT_TRUE(DurableWrite::syncFolder(folder.path()).ok);
    const auto missing = DurableWrite::syncFolder(folder.file(QStringLiteral("absent")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, ENOENT);
}

class ReplaceFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(from));
        ASSERT_TRUE(folder.write(QStringLiteral("new.vantorelle/new.txt"), "new"));
    }
    test::TempFolder folder;
    const QString from = folder.file(QStringLiteral("new.vantorelle"));
    const QString to = folder.file(QStringLiteral("Photos.vantorelle"));
};

TEST_F(ReplaceFolderTest, ExchangesWithExistingFolder)
{
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_TRUE(folder.write(QStringLiteral("Photos.vantorelle/old.txt"), "old"));
    const auto result = DurableWrite::replaceFolder(from, to);
    if (!result.ok && (result.error == EINVAL || result.error == ENOSYS))
        GTEST_SKIP() << "the temporary folder's file system cannot exchange";
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(result.exchanged);
    EXPECT_EQ(entries(to), QStringList { QStringLiteral("new.txt") });
    EXPECT_EQ(entries(from), QStringList { QStringLiteral("old.txt") });
}

TEST_F(ReplaceFolderTest, RenamesOntoAFreeName)
{
    const auto result = DurableWrite::replaceFolder(from, to);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(result.exchanged);
    EXPECT_EQ(entries(to), QStringList { QStringLiteral("new.txt") });
    EXPECT_FALSE(QFileInfo::exists(from));
}

TEST_F(ReplaceFolderTest, FileSystemThatCannotExchangeMovesNothing)
{
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_TRUE(folder.write(QStringLiteral("Photos.vantorelle/old.txt"), "old"));
    for (const int error : { EINVAL, ENOSYS }) {
        SysCalls sys;
        sys.renameat2 = [error](const char*, const char*, unsigned) {
            errno = error;
            return -1;
        };
        ScopedSysCalls scope(sys);
        const auto result = DurableWrite::replaceFolder(from, to);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.exchanged);
        EXPECT_EQ(result.error, error);
        EXPECT_TRUE(result.message.contains(QStringLiteral("does not support")))
            << result.message.toStdString();
        EXPECT_EQ(entries(to), QStringList { QStringLiteral("old.txt") });
        EXPECT_EQ(entries(from), QStringList { QStringLiteral("new.txt") });
    }
}

TEST_F(ReplaceFolderTest, RefusesWhatIsNotAFolder)
{
    ASSERT_TRUE(folder.write(QStringLiteral("plain"), "x"));
    const auto fileAsTarget = DurableWrite::replaceFolder(from, folder.file(QStringLiteral("plain")));
    EXPECT_FALSE(fileAsTarget.ok);
    EXPECT_EQ(fileAsTarget.error, ENOTDIR);
    const auto missingSource = DurableWrite::replaceFolder(folder.file(QStringLiteral("absent")), to);
    EXPECT_FALSE(missingSource.ok);
    EXPECT_EQ(missingSource.error, ENOENT);
    EXPECT_EQ(folder.read(QStringLiteral("plain")), QByteArray("x"));
    EXPECT_EQ(entries(from), QStringList { QStringLiteral("new.txt") });
}

} // namespace
} // namespace vt
