/*
 * Checks how files that an add passed over are recorded in an ImageLibrary and turned into rows.
 * The first test feeds paths in and reads the library's lists and its notice; the second fills the
 * lists by hand, against real files in a temporary folder, and asks for rows. The rows arrive
 * through a callback, so they are waited for, and the lists are read last because making the rows
 * also prunes them.
 */
#include "adding/FilesNotAdded.h"
#include "library/ImageLibrary.h"
#include "metadata/ContentType.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageAsset item(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
}

TEST(FilesNotAddedTest, PathsAreNotedOnceAndTheNoticeFollowsItsSwitch)
{
    ImageLibrary library;
    FilesNotAdded notAdded(library);
    notAdded.noteLeftOut({ "/a.mov", "/b.mov", "/a.mov" });
    notAdded.noteLeftOut({ "/b.mov", "/c.mov" });
    EXPECT_EQ(library.leftOutFiles.get(), (QStringList { "/a.mov", "/b.mov", "/c.mov" }));

    // The same file twice in one batch: the list takes its path once, while the notice is expected
    // to hold the batch whole, with both entries.
    const QList<MediaFormats::Skipped> batch { { "/x.doc", "Word" }, { "/x.doc", "Word" } };
    notAdded.noteSkipped(batch);
    EXPECT_EQ(library.skippedFiles.get(), QStringList { "/x.doc" });
    library.clearSkippedAlert();
    // Known files still make a notice while it is on.
    notAdded.noteSkipped(batch);
    EXPECT_EQ(library.skippedAlert.get(), batch);
    library.clearSkippedAlert();
    library.skippedAlertOff.set(true);
    // With the notice switched off the path is still recorded, so /x.doc and /y.doc make the two
    // counted last.
    notAdded.noteSkipped({ { "/y.doc", "Word" } });
    EXPECT_TRUE(library.skippedAlert->isEmpty());
    EXPECT_EQ(library.skippedFiles->size(), 2);
}

TEST(FilesNotAddedTest, RowsLeaveOutFilesAddedSinceOrGone)
{
    test::TempFolder temp;
    ImageLibrary library;
    FilesNotAdded notAdded(library);
    for (const char* name : { "added.txt", "plain.txt", "sidecar", "leftout.mov" })
        temp.write(name, "x");
    temp.write("photo.jpg", "x");
    ASSERT_TRUE(QFile::link(temp.file("photo.jpg"), temp.file("link.jpg")));
    ContentType::remember(temp.file("sidecar"), "xmp");
    library.assets.set({ item(temp.file("added.txt")) });
    // Of these five, added.txt is an asset by now and gone.txt was never written; both lose their
    // row and their place in the list, which leaves three.
    library.skippedFiles.set({ temp.file("added.txt"), temp.file("plain.txt"), temp.file("gone.txt"),
        temp.file("sidecar"), temp.file("link.jpg") });
    library.leftOutFiles.set({ temp.file("leftout.mov"), temp.file("gone.mov") });

    std::optional<ImageLibrary::FilesNotAdded> rows;
    notAdded.list([&](ImageLibrary::FilesNotAdded found) { rows = found; });
    ASSERT_TRUE(test::waitUntil([&] { return rows.has_value(); }));
    ASSERT_EQ(rows->files.size(), 3);
    EXPECT_EQ(rows->files[0].url, temp.file("plain.txt"));
    EXPECT_EQ(rows->files[0].type, MediaFormats::typeName(temp.file("plain.txt")));
    EXPECT_EQ(rows->files[1].type, "XMP sidecar (no matching photo)");
    EXPECT_EQ(rows->files[2].type, "Alias: drag the original file instead");
    ASSERT_EQ(rows->leftOut.size(), 1);
    EXPECT_EQ(rows->leftOut[0].type,
        MediaFormats::typeName(temp.file("leftout.mov")) + ": Videos is off in File Types");
    EXPECT_EQ(library.skippedFiles->size(), 3);
    EXPECT_EQ(library.leftOutFiles.get(), QStringList { temp.file("leftout.mov") });
    EXPECT_EQ(FilesNotAdded::addGroupName(MediaFormats::AddGroup::photos), "Photos & RAW");
}

} // namespace
} // namespace vt
