#include "catalog/FolderWatching.h"

#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg"));
}

// A catalog's watching follows the library's folders and turns changed files
// into a missing-file check of their items.
TEST(FolderWatchingTest, AChangedFileAsksForACheckOfItsItem)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/trip")));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/a.jpg"), "a"));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/b.jpg"), "b"));
    ImageLibrary library;
    library.assets.set(
        { itemAt(root + QStringLiteral("/trip/a.jpg")), itemAt(root + QStringLiteral("/trip/b.jpg")) });
    const QUuid a = library.assets->first().id();
    FolderWatching::Seams seams;
    seams.latency = 0.2;
    FolderWatching watching(library, seams);
    QList<ImageLibrary::IDSet> asked;
    QObject::connect(&library, &ImageLibrary::missingFilesCheckWanted,
        [&](const ImageLibrary::IDSet& ids) { asked << ids; });

    library.setAccessRoots({ AccessRoot { {}, root } });
    ASSERT_TRUE(test::waitUntil([&] { return watching.watched() == QStringList { root }; }));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/a.jpg"), "changed"));
    ASSERT_TRUE(test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.first(), (ImageLibrary::IDSet { a }));

    // A folder above the items renamed: both are checked.
    asked.clear();
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("trip"), QStringLiteral("journey")));
    ASSERT_TRUE(test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.first().size(), 2);

    watching.stop();
    EXPECT_TRUE(watching.watched().isEmpty());
}

TEST(FolderWatchingTest, LostEventsAndStormsCheckTheWholeCatalog)
{
    ImageLibrary library;
    ImageLibrary::Items items;
    QSet<QString> paths;
    for (int i = 0; i < 600; ++i) {
        items << itemAt(QStringLiteral("/photos/%1.jpg").arg(i));
        if (i < 300)
            paths.insert(QStringLiteral("/photos/%1.jpg").arg(i));
    }
    library.assets.set(items);
    double now = 100;
    FolderWatching::Seams seams;
    seams.clock = [&] { return now; };
    FolderWatching watching(library, seams);
    QList<qsizetype> asked;
    QObject::connect(&library, &ImageLibrary::missingFilesCheckWanted,
        [&](const ImageLibrary::IDSet& ids) { asked << ids.size(); });
    watching.changed(std::nullopt);
    watching.changed(paths);
    now += 1;
    watching.changed(QSet<QString> { QStringLiteral("/photos/300.jpg"), QStringLiteral("/photos/301.jpg") });
    now += 5;
    watching.changed(QSet<QString> { QStringLiteral("/photos/302.jpg") });
    watching.changed(QSet<QString> { QStringLiteral("/elsewhere/x.jpg") });
    // 300, then 302 within 3 s: more than 500 only once 201 more came.
    EXPECT_EQ(asked, (QList<qsizetype> { 600, 300, 2, 1 }));
    watching.changed(paths);
    now += 0.5;
    QSet<QString> more;
    for (int i = 300; i < 501; ++i)
        more.insert(QStringLiteral("/photos/%1.jpg").arg(i));
    watching.changed(more);
    EXPECT_EQ(asked.last(), 600);
}

} // namespace
} // namespace vt
