#include "fileops/FreeNameText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FreeNameTextTest, FirstFreeNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "IMG_0001.JPG", "IMG_0001 2.JPG" },
        { "Trip 2.jpg", "Trip 3.jpg" },
        { "Trip 12.jpg", "Trip 13.jpg" },
        { "Trip 1.jpg", "Trip 1 2.jpg" },
        { "notes", "notes 2" },
        { "Trip 2", "Trip 3" },
        { "2.jpg", "2 2.jpg" },
        { " 3.jpg", " 3 2.jpg" },
        { "Photo -4.jpg", "Photo -4 2.jpg" },
        { "Photo +4.jpg", "Photo 5.jpg" },
        { "Trip .jpg", "Trip  2.jpg" },
    };
    const auto nothing = [](const QString&) { return false; };
    for (const auto& [taken, free] : cases) {
        QSet<QString> reserved;
        const QString got
            = FreeNameText::next(QStringLiteral("/d/") + QString::fromUtf8(taken), reserved, nothing);
        EXPECT_EQ(got, QStringLiteral("/d/") + QString::fromUtf8(free)) << taken;
        EXPECT_TRUE(reserved.contains(got.toLower()));
    }
}

TEST(FreeNameTextTest, SkipsExistingAndReservedNamesWithoutRegardToCase)
{
    QSet<QString> reserved { QStringLiteral("/d/img_0001 2.jpg") };
    const QSet<QString> existing { QStringLiteral("/d/IMG_0001 3.JPG") };
    const auto exists = [&](const QString& path) { return existing.contains(path); };
    EXPECT_EQ(FreeNameText::next(QStringLiteral("/d/IMG_0001.JPG"), reserved, exists),
        QStringLiteral("/d/IMG_0001 4.JPG"));
    // The name handed out is reserved for the next file of the batch.
    EXPECT_EQ(FreeNameText::next(QStringLiteral("/d/IMG_0001.JPG"), reserved, exists),
        QStringLiteral("/d/IMG_0001 5.JPG"));
}

TEST(FreeNameTextTest, OnDiskAFileOrADanglingLinkTakesItsName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString taken = folder.filePath(QStringLiteral("Trip.jpg"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(
        folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("Trip 2.jpg"))));
    QSet<QString> reserved;
    EXPECT_EQ(FreeNameText::next(taken, reserved), folder.filePath(QStringLiteral("Trip 3.jpg")));
    EXPECT_EQ(FreeNameText::next(taken, reserved), folder.filePath(QStringLiteral("Trip 4.jpg")));
}

} // namespace
} // namespace vt
