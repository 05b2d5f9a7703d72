/*
 * Checks how Rebuild takes over the stamps that files have on disk, in two halves. The first marks
 * the items as being stamped, drops their same-photo answers and returns the files to read; the
 * second stores the stamps and takes the marks away. Between the halves the test deletes a file
 * and renames an item, so a result may only be stored where it still fits the library.
 */
#include "details/Rebuild.h"

#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The default stamp is made up, so a stamp taken from disk can be told from one left alone.
ImageAsset at(const QString& path, std::optional<FileStamp> stamp = FileStamp { 1, 1 })
{
    ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    item.setFileStamp(stamp);
    return item;
}

TEST(AdoptStampsTest, TheFilesOwnStampsBecomeKnownUnlessTheItemMovedMeanwhile)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "aaaa"));
    ASSERT_TRUE(folder.write(QStringLiteral("b.jpg"), "bb"));
    ASSERT_TRUE(folder.write(QStringLiteral("c.jpg"), "c"));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("a.jpg")), folder.file(QStringLiteral("link.jpg"))));
    ImageLibrary library;
    Rebuild rebuild(library);
    const ImageAsset a = at(folder.file(QStringLiteral("a.jpg")));
    const ImageAsset b = at(folder.file(QStringLiteral("b.jpg")));
    const ImageAsset c = at(folder.file(QStringLiteral("c.jpg")));
    const ImageAsset link = at(folder.file(QStringLiteral("link.jpg")));
    const ImageAsset onShare = at(QStringLiteral("/mnt/AdoptShare/d.jpg"));
    library.assets.set({ a, b, c, link, onShare });
    // DriveStatus is shared by the process, so the last line of the test sets this back.
    DriveStatus::shared().note(QStringLiteral("/mnt/AdoptShare"), false);
    const QSet<QUuid> all { a.id(), b.id(), c.id(), link.id(), onShare.id() };
    for (const QUuid& id : all)
        library.sameFileVerdicts.insert(id, SameFileVerdict { 1, true });

    // Nothing to do: nothing changes, not even the same-photo answers.
    EXPECT_FALSE(rebuild.beginAdoptingStamps({}));
    EXPECT_EQ(library.sameFileVerdicts.size(), 5);

    const std::optional<QList<Rebuild::Target>> work = rebuild.beginAdoptingStamps(all);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->size(), 4) << "the file on a drive that does not answer is left alone";
    // All five are marked, also the one on the silent drive that gives no target.
    EXPECT_EQ(library.stampingIDs, all);
    EXPECT_TRUE(library.sameFileVerdicts.isEmpty());
    // Meanwhile b is deleted and c renamed by the application.
    ASSERT_TRUE(QFile::remove(b.path()));
    // Same ID, new path: the target made earlier no longer matches this item.
    ImageAsset renamed(c.id(), folder.file(QStringLiteral("c2.jpg")), QStringLiteral("jpg"));
    renamed.setFileStamp(c.fileStamp());
    library.assets.set({ a, b, renamed, link, onShare });

    rebuild.finishAdoptingStamps(all, *work);
    ASSERT_TRUE(test::waitUntil([&] { return library.stampingIDs.isEmpty(); }));
    EXPECT_EQ(library.item(a.id())->fileStamp(), FileStamp::of(a.path()));
    EXPECT_EQ(library.item(a.id())->fileStamp()->size, 4);
    // The file is gone, so the made-up stamp is removed rather than kept.
    EXPECT_FALSE(library.item(b.id())->fileStamp());
    // c.jpg is still on disk, but the item has moved on to c2.jpg and keeps its old stamp.
    EXPECT_EQ(library.item(c.id())->fileStamp(), c.fileStamp());
    EXPECT_EQ(library.item(onShare.id())->fileStamp(), onShare.fileStamp());
    // A link's own size, not its target's.
    EXPECT_EQ(library.item(link.id())->fileStamp()->size, a.path().toUtf8().size());

    // Every item on a drive that does not answer: the answers go, nothing else happens.
    library.sameFileVerdicts.insert(onShare.id(), SameFileVerdict { 1, true });
    EXPECT_FALSE(rebuild.beginAdoptingStamps({ onShare.id() }));
    EXPECT_TRUE(library.sameFileVerdicts.isEmpty());
    // No second half follows here, so a mark left behind would never be cleared.
    EXPECT_TRUE(library.stampingIDs.isEmpty());
    DriveStatus::shared().note(QStringLiteral("/mnt/AdoptShare"), true);
}

} // namespace
} // namespace vt
