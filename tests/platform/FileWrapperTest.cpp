#include "platform/FileWrapper.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vt {
namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
}

// A file holding the bytes of another file on disk is written as a second
// name of it where the file system makes one, so no byte is written again;
// from another file system it is copied, and when the file is gone it is
// left out, as a deferred file that gives nothing is.
TEST(FileWrapperTest, ALinkedFileIsASecondNameOfItsFileElseACopy)
{
    test::TempFolder home;
    ASSERT_TRUE(home.write(QStringLiteral("source"), "the bytes"));
    FileWrapper tree = FileWrapper::folder();
    tree.children.insert(
        QStringLiteral("same drive"), FileWrapper::linkedFile(home.file(QStringLiteral("source"))));
    tree.children.insert(
        QStringLiteral("gone"), FileWrapper::linkedFile(home.file(QStringLiteral("missing"))));
    // Memory is another file system than the temporary folder's where the machine has one.
    QTemporaryDir memory(QStringLiteral("/dev/shm/vt-wrapper-XXXXXX"));
    const bool otherDrive = memory.isValid();
    if (otherDrive) {
        QFile elsewhere(memory.filePath(QStringLiteral("source")));
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write("from memory");
        elsewhere.close();
        tree.children.insert(QStringLiteral("other drive"), FileWrapper::linkedFile(elsewhere.fileName()));
    }
    const QString written = home.file(QStringLiteral("tree"));
    tree.write(written);

    EXPECT_EQ(home.read(QStringLiteral("tree/same drive")), "the bytes");
    EXPECT_EQ(inodeOf(written + QStringLiteral("/same drive")), inodeOf(home.file(QStringLiteral("source"))));
    EXPECT_FALSE(QFile::exists(written + QStringLiteral("/gone")));
    if (otherDrive) {
        EXPECT_EQ(home.read(QStringLiteral("tree/other drive")), "from memory");
        EXPECT_NE(inodeOf(written + QStringLiteral("/other drive")),
            inodeOf(memory.filePath(QStringLiteral("source"))));
    }
}

} // namespace
} // namespace vt
