/*
 * Checks how batches of found items are merged into a library: duplicates are skipped, new items
 * placed, moved files matched to the item they already had, and carried edits handed over. The
 * tests fill the library first, then take a run state from the merge and pass it to append, which
 * changes both the library and that state. A fresh state is taken whenever a test replaces the
 * library's items. The two tests about moves work on real files and skip where file numbers can't
 * be relied on.
 */
#include "adding/BatchMerge.h"
#include "filestate/FileStateCheck.h"
#include "library/LibraryCarriedEdits.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Each call makes a new random id, so two items with the same path are still different items. A
// match between them has to come from the path or the file identity, not the id.
ImageAsset item(const QString& path, std::optional<LabelColor> label = std::nullopt)
{
    ImageAsset made(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    made.setLabel(label);
    return made;
}

// Keeps the list's order, so comparing the result checks positions as well as membership.
QStringList paths(const ImageLibrary::Items& items)
{
    QStringList out;
    for (const ImageAsset& one : items)
        out << one.path();
    return out;
}

struct BatchMergeTest : ::testing::Test {
    ImageLibrary library;
    // Built from library, which must stay declared above it because members are initialised in
    // declaration order.
    BatchMerge merge { library };
    BatchMergeTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~BatchMergeTest() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(BatchMergeTest, DuplicatesAreCountedAndLeftAlone)
{
    // The red label marks this item: it would be lost if the unlabelled duplicate replaced it.
    const ImageAsset known = item("/p/a.jpg", LabelColor::red);
    library.assets.set({ known });
    BatchMerge::State run = merge.runState();
    // A different spelling of the same path; it counts as a duplicate only if the "." part is
    // resolved before paths are compared.
    const ImageAsset again = item("/p/./a.jpg");
    const ImageAsset fresh = item("/p/b.jpg");
    // The first item matches the library and the third repeats a path added earlier in this same
    // batch, which gives one added and two duplicates.
    const BatchMerge::Counts counts = merge.append({ again, fresh, item("/p/b.jpg") }, run);
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.duplicates, 2);
    EXPECT_EQ(paths(library.assets.get()), (QStringList { "/p/a.jpg", "/p/b.jpg" }));
    EXPECT_EQ(library.assets->at(0).label(), LabelColor::red);
}

TEST_F(BatchMergeTest, InsertAtFollowsItselfAndClampsToTheEnd)
{
    library.assets.set({ item("/p/a.jpg"), item("/p/b.jpg") });
    // Starts before b.jpg. The first batch takes places 1 and 2 and moves the position on to 3;
    // z.jpg goes there and leaves it at 4, so later batches follow earlier ones instead of landing
    // in front of them.
    BatchMerge::State run = merge.runState(1);
    merge.append({ item("/p/x.jpg"), item("/p/y.jpg") }, run);
    merge.append({ item("/p/z.jpg") }, run);
    EXPECT_EQ(paths(library.assets.get()),
        (QStringList { "/p/a.jpg", "/p/x.jpg", "/p/y.jpg", "/p/z.jpg", "/p/b.jpg" }));
    EXPECT_EQ(run.insertAt, 4);

    // The library holds five items here, so 99 is cut to 5; after one insertion the position is 6,
    // not 100.
    BatchMerge::State beyond = merge.runState(99);
    merge.append({ item("/p/w.jpg") }, beyond);
    EXPECT_EQ(library.assets->last().path(), "/p/w.jpg");
    EXPECT_EQ(beyond.insertAt, 6);
}

TEST_F(BatchMergeTest, SortedInsertionPutsNewItemsAfterEqualOnes)
{
    const ImageAsset b1 = item("/one/b.jpg");
    const ImageAsset d = item("/one/d.jpg");
    const ImageLibrary::Items current { item("/one/a.jpg"), b1, d };
    const ImageAsset b2 = item("/two/b.jpg");
    // The batch is passed unsorted on purpose. Only file names decide the order, not folders, so
    // /two/b.jpg comes before /one/d.jpg, and it follows /one/b.jpg because on equal names the
    // item already there stays first.
    const ImageLibrary::Items merged = BatchMerge::inserting(
        { item("/two/e.jpg"), b2, item("/two/c.jpg") }, current, SortField::name, true, EditSnapshot {});
    EXPECT_EQ(paths(merged),
        (QStringList { "/one/a.jpg", "/one/b.jpg", "/two/b.jpg", "/two/c.jpg", "/one/d.jpg", "/two/e.jpg" }));
    // An empty batch gives back the current list as it was.
    EXPECT_EQ(BatchMerge::inserting({}, current, SortField::name, true, EditSnapshot {}), current);
}

TEST_F(BatchMergeTest, AFileMovedOutsideKeepsItsItemOnlyWhenTheMoveIsSure)
{
    test::TempFolder temp;
    temp.write("old.jpg", "x");
    // Read while old.jpg exists, then given to other items below to stand for the same file found
    // under another path.
    const std::optional<FileIdentity> identity = FileIdentity::of(temp.file("old.jpg"));
    ASSERT_TRUE(identity);
    ImageAsset known = item(temp.file("old.jpg"), LabelColor::green);
    known.setIdentity(identity);
    AssetMetadata read;
    read.typeDescription = "JPEG image";
    // Only the known item's metadata holds this choice; the metadata read after the move lacks it,
    // so finding it at the end shows that it was carried over.
    read.extendedMetadata.edit().setGpsTrustChoice(QStringLiteral("DontTrust"));
    known.setMetadata(read);

    // The old file is still there: a second file.
    ImageAsset copy = item(temp.file("copy.jpg"));
    // An equal identity alone isn't enough: old.jpg is still on disk, so the copy is added as an
    // item of its own.
    copy.setIdentity(identity);
    library.assets.set({ known });
    BatchMerge::State run = merge.runState();
    EXPECT_EQ(merge.append({ copy }, run).added, 1);

    // Finds the volume that holds the temporary folder, or "/" if there is none, and looks up its
    // file system type in the list of those that keep file numbers across moves.
    const bool stable = FileStateCheck::stableFileSystems().contains(
        FileStateCheck::mountTableFSType(FileStateCheck::volumesRoot(temp.path()).value_or("/"))
            .value_or(""));
    if (!stable)
        GTEST_SKIP() << "the temporary folder's file system does not keep file numbers across moves";
    // Now the old path is gone and the same file sits under the new one, which makes the move
    // sure.
    ASSERT_TRUE(QFile::rename(temp.file("old.jpg"), temp.file("new.jpg")));
    library.assets.set({ known });
    // The item is marked as missing beforehand, so that the check below can show the move clears
    // the mark.
    library.missingIDs.set({ known.id() });
    ImageAsset moved = item(temp.file("new.jpg"));
    moved.setIdentity(identity);
    AssetMetadata fresh;
    fresh.typeDescription = "JPEG image";
    moved.setMetadata(fresh);
    run = merge.runState();
    const BatchMerge::Counts counts = merge.append({ moved }, run);
    EXPECT_EQ(counts.relocated, 1);
    EXPECT_EQ(counts.added, 0);
    ASSERT_EQ(library.assets->size(), 1);
    const ImageAsset& now = library.assets->first();
    // Keeping the id matters because the library keys data such as edited ratings and missing
    // marks by it.
    EXPECT_EQ(now.id(), known.id());
    EXPECT_EQ(now.path(), temp.file("new.jpg"));
    EXPECT_EQ(now.label(), LabelColor::green);
    ASSERT_TRUE(now.metadata());
    EXPECT_EQ(now.metadata()->typeDescription, "JPEG image");
    // The user's choice about its GPS position moves with the item.
    ASSERT_TRUE(now.extendedMetadata());
    EXPECT_EQ(now.extendedMetadata()->gpsTrustChoice(), "DontTrust");
    EXPECT_FALSE(library.missingIDs->contains(known.id()));
    // The run state follows the move as well: the new path takes the place of the old one.
    EXPECT_TRUE(run.seen.contains(temp.file("new.jpg")));
    EXPECT_FALSE(run.seen.contains(temp.file("old.jpg")));
}

// ext4 gives a deleted file's number to the next new file at once: only the
// catalogued file itself, renamed, keeps its item.
TEST_F(BatchMergeTest, ANewFileGivenACataloguedFilesNumberIsAddedBesideIt)
{
    const test::Ext4Folder folder;
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    const bool stable = FileStateCheck::stableFileSystems().contains(
        FileStateCheck::mountTableFSType(FileStateCheck::volumesRoot(folder.path()).value_or("/"))
            .value_or(""));
    if (!stable)
        GTEST_SKIP() << "the folder's drive is not taken to keep file numbers across moves";
    // Yields the identity and stamp for the catalogued file, and the path of a new file that
    // received the same number.
    const auto reused = test::reuseNumber(folder.file("a.jpg"), folder.file("c.jpg"));
    ASSERT_TRUE(reused) << "the number was never given again";
    const FileIdentity stored { reused->identity.volumeID, reused->identity.fileID }; // as earlier versions
    // Tries the identity as read and then the shorter one with only volume and file number. The
    // shorter form can't tell the two files apart, which leaves the stored stamp to show that the
    // new file is another one.
    for (const FileIdentity& identity : { reused->identity, stored }) {
        ImageAsset known = item(folder.file("a.jpg"), LabelColor::green);
        known.setIdentity(identity);
        known.setFileStamp(reused->stamp);
        library.assets.set({ known });
        library.missingIDs.set({ known.id() });
        ImageAsset found = item(reused->newPath);
        // Read from disk, so the found item really carries the reused number.
        found.setIdentity(FileIdentity::of(reused->newPath));
        BatchMerge::State run = merge.runState();
        const BatchMerge::Counts counts = merge.append({ found }, run);
        EXPECT_EQ(counts.relocated, 0);
        EXPECT_EQ(counts.added, 1);
        EXPECT_EQ(paths(library.assets.get()), (QStringList { known.path(), found.path() }));
        // The catalogued file is still gone, so its item stays in the list and stays marked as
        // missing.
        EXPECT_TRUE(library.missingIDs->contains(known.id()));
    }

    // The same file renamed, its identity stored without an origin: its stamp confirms it.
    ASSERT_TRUE(QFile::rename(reused->newPath, folder.file("d.jpg")));
    // The item still has the path from before the rename, where no file is left.
    ImageAsset known = item(reused->newPath, LabelColor::green);
    const std::optional<FileIdentity> read = FileIdentity::of(folder.file("d.jpg"));
    ASSERT_TRUE(read);
    known.setIdentity(FileIdentity { read->volumeID, read->fileID });
    // Taken from the renamed file itself, so it agrees with the found file, unlike the stamp in
    // the loop above.
    known.setFileStamp(FileStamp::of(folder.file("d.jpg")));
    library.assets.set({ known });
    ImageAsset found = item(folder.file("d.jpg"));
    found.setIdentity(read);
    BatchMerge::State run = merge.runState();
    EXPECT_EQ(merge.append({ found }, run).relocated, 1);
    ASSERT_EQ(library.assets->size(), 1);
    EXPECT_EQ(library.assets->first().id(), known.id());
    EXPECT_EQ(library.assets->first().path(), folder.file("d.jpg"));
}

TEST_F(BatchMergeTest, CarriedEditsArriveWithTheirItems)
{
    const ImageAsset known = item("/p/a.jpg");
    library.assets.set({ known });
    CarriedEdits rated;
    rated.rating = 4;
    // Edits wait here by path, since the new item's id isn't in the library yet; ratings already
    // in the library are kept by id.
    LibraryCarriedEdits::stage(library, { { "/p/a.jpg", rated }, { "/p/b.jpg", rated } });
    library.editedRatings.set({ { known.id(), 1 } });
    BatchMerge::State run = merge.runState();
    const ImageAsset fresh = item("/p/b.jpg");
    merge.append({ item("/p/a.jpg"), fresh }, run);
    // An item already in keeps its own edit; a new one takes the carried one.
    EXPECT_EQ(library.editedRatings->value(known.id()), 1);
    EXPECT_EQ(library.editedRatings->value(fresh.id()), 4);
    // The entry for the duplicate is used up too, though its rating of 4 was not applied, so it
    // can't reach a later item with that path.
    EXPECT_TRUE(library.pendingCarriedEdits.isEmpty());
}

} // namespace
} // namespace vt
