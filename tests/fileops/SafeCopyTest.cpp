#include "fileops/SafeCopy.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace vt::test;

using Kind = SafeCopy::Step::Kind;

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

dev_t deviceOf(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_dev;
}

// A second file system beside the temporary folder, when the machine has one.
std::unique_ptr<QTemporaryDir> otherDrive(const QString& beside)
{
    for (const char* place : { "/dev/shm", "/run/user" }) {
        if (!QDir(QString::fromLatin1(place)).exists())
            continue;
        auto dir = std::make_unique<QTemporaryDir>(QString::fromLatin1(place) + "/vt-safecopy-XXXXXX");
        if (dir->isValid() && deviceOf(dir->path()) != deviceOf(beside))
            return dir;
    }
    return nullptr;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(SafeCopyTest, ACopyAcrossFileSystemsIsByteForByteAndKeepsTheTimeAndAttributes)
{
    TempFolder here;
    const std::unique_ptr<QTemporaryDir> there = otherDrive(here.path());
    if (!there)
        GTEST_SKIP() << "no second file system here";
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 17);
    const QString source = here.file("big.raw");
    ASSERT_TRUE(write(source, bytes));
    ASSERT_EQ(::setxattr(QFile::encodeName(source).constData(), "user.xdg.tags", "Beach", 5, 0), 0);
    const QString target = there->filePath("big.raw");
    EXPECT_EQ(SafeCopy::copyComplete(source, target).kind, Kind::done);
    EXPECT_EQ(read(target), bytes);
    char tags[16] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(target).constData(), "user.xdg.tags", tags, sizeof tags), 5);
    EXPECT_STREQ(tags, "Beach");
    struct stat a { };
    struct stat b { };
    ::stat(QFile::encodeName(source).constData(), &a);
    ::stat(QFile::encodeName(target).constData(), &b);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
    EXPECT_EQ(leftovers(there->path()), QStringList { "big.raw" });

    // A taken name is never replaced, and nothing is left beside it.
    ASSERT_TRUE(write(there->filePath("taken.raw"), "mine"));
    EXPECT_EQ(SafeCopy::copyComplete(source, there->filePath("taken.raw")).kind, Kind::taken);
    EXPECT_EQ(read(there->filePath("taken.raw")), "mine");
    EXPECT_EQ(leftovers(there->path()).size(), 2);
}

TEST(SafeCopyTest, ACopyKilledAtAnyMomentLeavesNoPartialFile)
{
    TempFolder here;
    const std::unique_ptr<QTemporaryDir> there = otherDrive(here.path());
    const QString folder = there ? there->path() : here.file("target");
    QDir().mkpath(folder);
    const QByteArray bytes = pattern(24 * 1024 * 1024);
    const QString source = here.file("big.raw");
    ASSERT_TRUE(write(source, bytes));
    QRandomGenerator random(43);
    int complete = 0;
    for (int round = 0; round < 12; ++round) {
        const QString target = folder + QStringLiteral("/copy%1.raw").arg(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeCopy::copyComplete(source, target);
            ::_exit(0);
        }
        ::usleep(useconds_t(random.bounded(40000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The target is either absent or whole; no partial is anywhere.
        if (QFile::exists(target)) {
            EXPECT_EQ(read(target), bytes) << round;
            ++complete;
        }
        for (const QString& name : leftovers(folder))
            EXPECT_FALSE(name.contains(QStringLiteral(".vantorelle-part-"))) << name.toStdString();
    }
    RecordProperty("complete", complete);
}

TEST(SafeCopyTest, AnExclusiveMoveRefusesATakenName)
{
    TempFolder folder;
    ASSERT_TRUE(write(folder.file("a"), "a"));
    ASSERT_TRUE(write(folder.file("b"), "b"));
    EXPECT_EQ(SafeCopy::moveNoReplace(folder.file("a"), folder.file("b")).kind, Kind::taken);
    EXPECT_EQ(read(folder.file("b")), "b");
    EXPECT_EQ(SafeCopy::moveNoReplace(folder.file("a"), folder.file("c")).kind, Kind::done);
    EXPECT_EQ(read(folder.file("c")), "a");
    EXPECT_EQ(SafeCopy::moveNoReplace(folder.file("a"), folder.file("d")).kind, Kind::failed);
}

TEST(SafeCopyTest, PartialNamesAreHiddenBesideTheTarget)
{
    const QString name = SafeCopy::partialName(QStringLiteral("/d/IMG 1.jpg"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/d/\\.IMG 1\\.jpg\\.vantorelle-part-[0-9A-F]{8}$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
}

} // namespace
} // namespace vt
