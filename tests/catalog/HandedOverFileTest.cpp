#include "catalog/HandedOverFile.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

FileWrapper folderWith(const QString& name, FileWrapper file)
{
    FileWrapper folder = FileWrapper::folder();
    folder.children.insert(name, std::move(file));
    return folder;
}

// The reader that takes the bytes is their only holder: the wrapper lets them
// go, so they are freed when that reader is done with them.
TEST(HandedOverFileTest, TheReaderTakesTheOnlyCopyOnceAndOtherFilesStayAsTheyWere)
{
    const QByteArray stored(4096, 'x');
    FileWrapper handed = HandedOverFile::inFolder(
        folderWith(QStringLiteral("catalog.plist"), FileWrapper::file(QByteArray(stored.constData(), 4096))),
        QStringLiteral("catalog.plist"));
    const FileWrapper* file = handed.child(QStringLiteral("catalog.plist"));
    ASSERT_NE(file, nullptr);
    QByteArray taken = HandedOverFile::take(*file);
    EXPECT_EQ(taken, stored);
    EXPECT_TRUE(taken.isDetached());
    EXPECT_TRUE(HandedOverFile::take(*file).isEmpty());

    // A file of another name, or one not handed over, gives its bytes each time.
    FileWrapper other = HandedOverFile::inFolder(
        folderWith(QStringLiteral("other"), FileWrapper::file(stored)), QStringLiteral("catalog.plist"));
    const FileWrapper* kept = other.child(QStringLiteral("other"));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isLoaded());
    EXPECT_EQ(HandedOverFile::take(*kept), stored);
    EXPECT_EQ(HandedOverFile::take(*kept), stored);
    EXPECT_TRUE(HandedOverFile::take(FileWrapper::folder()).isEmpty());
    EXPECT_EQ(
        HandedOverFile::take(FileWrapper::deferredFile([&] { return std::optional<QByteArray>(stored); })),
        stored);
}

} // namespace
