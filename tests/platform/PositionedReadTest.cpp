#include "platform/PositionedRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

// A read fills what the file holds from the position on, stops at its end,
// and tells a failed read apart from an empty one.
TEST(PositionedReadTest, FillsUpToTheEndAndTellsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ten"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const struct {
        qsizetype size;
        off_t offset;
        const char* expected;
    } cases[] = {
        { 4, 0, "0123" },
        { 4, 8, "89" },
        { 20, 3, "3456789" },
        { 4, 10, "" },
        { 4, 50, "" },
    };
    for (const auto& c : cases) {
        QByteArray into(c.size, '\0');
        bool failed = true;
        const qsizetype got = PositionedRead::fill(fd, into.data(), c.size, c.offset, &failed);
        EXPECT_FALSE(failed) << c.offset;
        EXPECT_EQ(into.left(got), QByteArray(c.expected)) << c.offset;
    }
    // The descriptor's own position stays where it was.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);

    char byte = 0;
    bool failed = false;
    EXPECT_EQ(PositionedRead::fill(fd, &byte, 1, 0, &failed), 0);
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace vt
