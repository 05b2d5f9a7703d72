/*
 * Checks which entries can be read as files or opened as folders, using real entries in a
 * temporary folder. Reads are tried by full path and by name under an open folder descriptor. A
 * refused read gives an empty result and puts an errno value in the out parameter.
 */
#include "platform/FilePackage.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vt;

namespace {

QByteArray native(const QString& path)
{
    return path.toUtf8();
}

} // namespace

TEST(FilePackageTest, ReadsRegularFilesUpToTheLimitOnly)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("ten"), "0123456789"));
    int error = 0;
    EXPECT_EQ(
        FilePackage::readFile(folder.file(QStringLiteral("ten")), 10, &error), QByteArray("0123456789"));
    // The limit is inclusive: ten bytes pass at 10 and are refused whole at 9, not cut short.
    EXPECT_FALSE(FilePackage::readFile(folder.file(QStringLiteral("ten")), 9, &error));
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(FilePackage::readFile(folder.file(QStringLiteral("none")), 10, &error));
    EXPECT_EQ(error, ENOENT);
    // A sparse file is refused by its size, before anything is read.
    const QByteArray sparse = native(folder.file(QStringLiteral("sparse")));
    const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The shift gives 8 GiB; the cast comes first because shifting a 32-bit int by 33 is
    // undefined.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 33), 0);
    ::close(fd);
    EXPECT_FALSE(FilePackage::readFile(folder.file(QStringLiteral("sparse")), 1 << 20, &error));
    EXPECT_EQ(error, EFBIG);
}

TEST(FilePackageTest, RefusesLinksFifosAndFoldersWithoutWaiting)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("real"), "bytes"));
    ASSERT_EQ(::symlink(native(folder.file(QStringLiteral("real"))).constData(),
                  native(folder.file(QStringLiteral("link"))).constData()),
        0);
    // A plain read-only open of a fifo waits for a writer, so a blocking open would hang this
    // test.
    ASSERT_EQ(::mkfifo(native(folder.file(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("inner"))));
    struct Case {
        const char* name;
        int error;
    };
    // The link's target is a readable file, so ELOOP shows that the link was not followed.
    for (const Case& c : { Case { "link", ELOOP }, Case { "fifo", EINVAL }, Case { "inner", EINVAL } }) {
        int error = 0;
        EXPECT_FALSE(FilePackage::readFile(folder.file(QString::fromLatin1(c.name)), 1024, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }

    const int root = ::open(native(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    EXPECT_EQ(FilePackage::readFileAt(root, QStringLiteral("real"), 1024), QByteArray("bytes"));
    const int inner = FilePackage::openFolderAt(root, QStringLiteral("inner"));
    EXPECT_GE(inner, 0);
    ::close(inner);
    ASSERT_EQ(::symlink("inner", native(folder.file(QStringLiteral("inner-link"))).constData()), 0);
    // "inner" opens under its own name, so "inner-link" fails for being a link.
    for (const char* refused : { "inner-link", "real", "fifo" }) {
        const int fd = FilePackage::openFolderAt(root, QString::fromLatin1(refused));
        EXPECT_LT(fd, 0) << refused;
        if (fd >= 0)
            ::close(fd);
    }
    ::close(root);
}
