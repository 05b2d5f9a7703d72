/*
 * Checks what happens to catalog items when their files turn up at another path. Plain relocations
 * carry an item's record over to the new path, while a finished move rebuilds the item, drops its
 * old pictures and registers files outside the known roots. Both work on the item list of an
 * ImageLibrary and reach pictures and file checks through helpers that a fixture replaces with
 * recording ones. The identity map tests walk real folders and look files up by volume, file
 * number and stamp. The last tests relocate an item in one library and see whether a second open
 * library follows.
 */
#include "library/ImageLibrary.h"

#include "FakePictures.h"
#include "library/LibraryRelocation.h"
#include "library/LibraryRoots.h"
#include "library/LibraryServices.h"
#include "metadata/ContentType.h"
#include "platform/Bookmark.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingChecks.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

using Known = LibraryRelocation::KnownFacts;

// Fills the fields that a relocation may keep or reset with values that differ from an empty
// record, so a lost one shows. Every item gets the same identity (vol-1, 7) and stamp (100.0, 5);
// tests that need to tell files apart have to set their own. Without a type the extension comes
// from the path and the content type stays empty.
ImageAsset item(
    const QString& path, std::optional<QString> type = std::nullopt, MediaKind kind = MediaKind::image)
{
    ImageAsset asset(
        QUuid::createUuid(), path, type ? *type : ImageAsset::extensionOf(path), type, std::nullopt, kind);
    AssetMetadata record;
    record.pixelWidth = 640;
    asset.setMetadata(record);
    asset.setLabel(LabelColor::red);
    asset.setIdentity(FileIdentity { QStringLiteral("vol-1"), 7 });
    asset.setFileStamp(FileStamp { 100.0, 5 });
    asset.setNoPicture(FileStamp { 90.0, 4 });
    asset.setRelocationDeclined(true);
    // Moves the version off its starting value, so that keeping it and resetting it to 0 can be
    // told apart.
    asset.raiseContentVersion();
    return asset;
}

struct Fixture {
    ImageLibrary library;
    test::FakePictures pictures;
    test::RecordingChecks checks;
    Fixture()
    {
        library.setPictures(&pictures);
        library.setFileChecks(&checks);
    }
    // Members are destroyed in reverse order, so checks and pictures go before the library. Taking
    // the pointers back first keeps the library from holding addresses of destroyed objects while
    // it is torn down itself.
    ~Fixture()
    {
        library.setPictures(nullptr);
        library.setFileChecks(nullptr);
    }
};

TEST(LibraryRelocationTest, RelocatedItemKeepsWhatTheCatalogKnowsAndLeavesMissing)
{
    Fixture f;
    const ImageAsset a = item(QStringLiteral("/p/a.JPG"));
    const ImageAsset b = item(QStringLiteral("/p/b.jpg"));
    f.library.assets.set({ a, b });
    // Both items are missing, but only the first is relocated. The second has to stay missing and
    // otherwise unchanged.
    f.library.missingIDs.set({ a.id(), b.id() });
    f.library.pendingRelocations.set({ { a.id(), QStringLiteral("/q/a.JPG") } });

    LibraryRelocation::applyRelocations(
        f.library, { { a.id(), QStringLiteral("/q/new.PNG") } }, QStringLiteral("test"), false);

    const ImageAsset& moved = f.library.assets->at(0);
    EXPECT_EQ(moved.id(), a.id());
    EXPECT_EQ(moved.path(), QStringLiteral("/q/new.PNG"));
    // The extension follows the new path in lower case, so "new.PNG" gives "png". The old content
    // type is not carried along, because the path now names the type.
    EXPECT_EQ(moved.fileExtension(), QStringLiteral("png"));
    EXPECT_FALSE(moved.contentType());
    EXPECT_EQ(moved.metadata(), a.metadata());
    EXPECT_EQ(moved.label(), a.label());
    EXPECT_EQ(moved.identity(), a.identity());
    EXPECT_EQ(moved.fileStamp(), a.fileStamp());
    EXPECT_EQ(moved.noPicture(), a.noPicture());
    EXPECT_EQ(moved.contentVersion(), a.contentVersion());
    EXPECT_EQ(moved.mediaKind(), a.mediaKind());
    // An earlier refusal to relocate was about the old place, so it ends with the move.
    EXPECT_FALSE(moved.relocationDeclined());
    // The metadata itself is equal, but its stamp has to differ from the old one.
    EXPECT_NE(moved.metadataStamp(), a.metadataStamp());
    EXPECT_EQ(f.library.assets->at(1), b);
    EXPECT_EQ(f.library.missingIDs.get(), ImageLibrary::IDSet { b.id() });
    EXPECT_TRUE(f.library.pendingRelocations->isEmpty());
    // The pictures are carried from the old path to the new one, so they need not be made again.
    ASSERT_EQ(f.pictures.carried.size(), 1);
    EXPECT_EQ(f.pictures.carried.first(), std::make_pair(a.path(), QStringLiteral("/q/new.PNG")));
    // Without re-identifying no trail is kept.
    EXPECT_TRUE(f.library.crossDiskTrails.isEmpty());
}

TEST(LibraryRelocationTest, KnownFactsWinAndATrailNeedsARealMove)
{
    Fixture f;
    const ImageAsset a = item(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = item(QStringLiteral("/p/b.jpg"));
    f.library.assets.set({ a, b });
    const FileIdentity identity { QStringLiteral("vol-2"), 99 };
    const FileStamp stamp { 200.5, 77 };
    // The second path cleans up to "/p/b.jpg", the place where the item already is. Neither file
    // exists, so identity and stamp can only come from the facts passed in or from the old record.
    LibraryRelocation::applyRelocations(f.library,
        { { a.id(), QStringLiteral("/r/a.jpg") }, { b.id(), QStringLiteral("/p/./x/../b.jpg") } },
        QStringLiteral("test"), true,
        { { a.id(), Known { identity, stamp } }, { b.id(), Known { std::nullopt, stamp } } });

    EXPECT_EQ(f.library.assets->at(0).identity(), identity);
    EXPECT_EQ(f.library.assets->at(0).fileStamp(), stamp);
    // A fact left out keeps the old one.
    EXPECT_EQ(f.library.assets->at(1).identity(), b.identity());
    EXPECT_EQ(f.library.assets->at(1).fileStamp(), stamp);
    ASSERT_TRUE(f.library.crossDiskTrails.contains(a.id()));
    // The trail holds the old path with the size and time from the known facts (77 and 200.5), not
    // the item's former stamp of 5 and 100.0.
    EXPECT_EQ(f.library.crossDiskTrails.value(a.id()), (MoveTrail { a.path(), 77, 200.5 }));
    // "." and ".." alone are no move.
    EXPECT_FALSE(f.library.crossDiskTrails.contains(b.id()));
}

TEST(LibraryRelocationTest, ReidentifyingReadsTheFileAtItsNewPlace)
{
    Fixture f;
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "abc"));
    const ImageAsset a = item(QStringLiteral("/gone/a.jpg"));
    f.library.assets.set({ a });
    // No facts are passed, so identity and stamp have to be read from the file itself. Both are on
    // the item as soon as the call returns; only the trail comes later.
    LibraryRelocation::applyRelocations(
        f.library, { { a.id(), folder.file("a.jpg") } }, QStringLiteral("test"), true);
    EXPECT_EQ(f.library.assets->at(0).identity(), FileIdentity::of(folder.file("a.jpg")));
    EXPECT_EQ(f.library.assets->at(0).fileStamp(), FileStamp::of(folder.file("a.jpg")));
    // The trail's stamp is read off the main thread.
    EXPECT_TRUE(test::waitUntil([&] { return f.library.crossDiskTrails.contains(a.id()); }));
    // Three bytes, the length of "abc".
    EXPECT_EQ(f.library.crossDiskTrails.value(a.id()).size, 3);
}

// The type of a path without an extension.
struct TypeCase {
    const char* name;
    const char* oldType; // the item's content type; "" for none
    const char* remembered; // remembered for the new path; "" for none
    const char* expected; // "" for none
};

// One run per TypeCase; the cases are listed at the instantiation below.
class LibraryRelocationTypes : public testing::TestWithParam<TypeCase> { };

TEST_P(LibraryRelocationTypes, NewPathWithoutExtensionKeepsTheType)
{
    const TypeCase c = GetParam();
    const QString newPath = QStringLiteral("/types/") + QString::fromUtf8(c.name);
    // Remembered types are kept by path and outlive a single test. Each case therefore has a path
    // of its own, built from its name. The test of the first character is false for "", which
    // stands for none.
    if (*c.remembered)
        ContentType::remember(newPath, QString::fromUtf8(c.remembered));
    // The old path has no extension either, so the type can only come from the item or from what
    // is remembered.
    const ImageAsset old
        = item(QStringLiteral("/t/old"), *c.oldType ? std::optional<QString>(c.oldType) : std::nullopt);
    const ImageAsset moved
        = LibraryRelocation::relocatedRecord(old, newPath, LibraryRelocation::TypeRule::keepKind, {});
    const QString expected = QString::fromUtf8(c.expected);
    EXPECT_EQ(moved.fileExtension(), expected);
    EXPECT_EQ(moved.contentType(), expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    // The chosen type is also remembered for the new path. In "itemWins" this replaces the
    // remembered png with heic.
    if (!expected.isEmpty()) {
        EXPECT_EQ(ContentType::known(newPath), expected);
    }
}

// The item's own type goes first, then the remembered one, then none. The case names become part
// of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, LibraryRelocationTypes,
    testing::Values(TypeCase { "fromItem", "jpg", "", "jpg" }, TypeCase { "itemWins", "heic", "png", "heic" },
        TypeCase { "remembered", "", "tif", "tif" }, TypeCase { "none", "", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryRelocationTest, RefusedMoveForwardChangesNothing)
{
    Fixture f;
    const ImageAsset a = item(QStringLiteral("/p/a.jpg"));
    f.library.assets.set({ a });
    // The outcome also lists a relink, to show that a single refusal is enough to leave the item
    // where it is and to start no file check.
    LibraryRelocation::MoveForward outcome;
    outcome.refused = 1;
    outcome.relink = { { a.id(), QStringLiteral("/q/a.mov") } };
    const LibraryRelocation::MoveForwardResult result
        = LibraryRelocation::applyMoveForward(f.library, outcome);
    EXPECT_EQ(result.refused, 1);
    EXPECT_EQ(f.library.assets->at(0).path(), a.path());
    EXPECT_TRUE(f.checks.calls.isEmpty());
}

TEST(LibraryRelocationTest, MoveForwardRebuildsTheItemAndRegistersLooseFiles)
{
    Fixture f;
    test::TempFolder folder;
    // Only "root" is registered as an access root below. A file moved to "outside" is therefore
    // not covered, while one moved within "root" is.
    QDir(folder.path()).mkpath(QStringLiteral("root"));
    QDir(folder.path()).mkpath(QStringLiteral("outside"));
    ASSERT_TRUE(folder.write(QStringLiteral("outside/clip.mov"), "m"));
    ASSERT_TRUE(folder.write(QStringLiteral("root/b.jpg"), "b"));
    const QString root = QDir::cleanPath(folder.file("root"));
    f.library.setAccessRoots({ { Bookmark::make(root), root } });
    const ImageAsset a = item(folder.file("root/a.jpg"));
    const ImageAsset b = item(folder.file("root/old-b.jpg"));
    f.library.assets.set({ a, b });

    // The first record brings a new identity and turns a photo into a film clip. The second has no
    // identity and stays a JPEG, so each covers a different branch.
    MovedFile doneA { a.id(), a.path(), folder.file("outside/clip.mov"), FileIdentity { "vol-9", 1 }, 1, {} };
    MovedFile doneB { b.id(), b.path(), folder.file("root/b.jpg"), std::nullopt, 1, {} };
    LibraryRelocation::MoveForward outcome;
    outcome.done = { doneA, doneB };
    outcome.failed = 2;
    outcome.relink = { { a.id(), doneA.destinationURL }, { b.id(), doneB.destinationURL } };
    // Both revisions are read before the move, because the checks below look at how far they
    // advance.
    const int rootsBefore = f.library.rootsRevision.get();
    const quint64 listBefore = f.library.assets.revision();
    const LibraryRelocation::MoveForwardResult result
        = LibraryRelocation::applyMoveForward(f.library, outcome);

    // The item list is set once for the whole move, not once per file (and
    // once more where the files' stamps are adopted).
    EXPECT_LE(f.library.assets.revision() - listBefore, 2u);
    EXPECT_EQ(result.done, outcome.done);
    EXPECT_EQ(result.failed, 2);
    const ImageAsset& movedA = f.library.assets->at(0);
    EXPECT_EQ(movedA.path(), doneA.destinationURL);
    // The kind is worked out again from the new file: a .jpg that became a .mov is now a video.
    EXPECT_EQ(movedA.mediaKind(), MediaKind(MediaKind::video));
    EXPECT_EQ(movedA.identity(), doneA.identity);
    // The item still has its old stamp here. Taking over the new one is left to the file checks,
    // which are handed both ids, as the last expectation shows.
    EXPECT_EQ(movedA.fileStamp(), a.fileStamp());
    // Unlike a plain relocation, this starts the version at 0 again and drops the no-picture mark,
    // since the new file need not have the same contents.
    EXPECT_EQ(movedA.contentVersion(), 0);
    EXPECT_FALSE(movedA.noPicture());
    // A record without an identity keeps the item's.
    EXPECT_EQ(f.library.assets->at(1).identity(), b.identity());
    // The file outside every root becomes a root of its own; the other is covered.
    EXPECT_TRUE(LibraryRoots::isCovered(f.library, doneA.destinationURL));
    // The one root set above plus the one added for the clip.
    EXPECT_EQ(f.library.accessRoots().size(), 2);
    EXPECT_GT(f.library.rootsRevision.get(), rootsBefore);
    // Pictures are evicted under the old paths here, where a plain relocation carries them over.
    EXPECT_EQ(f.pictures.evicted, (QStringList { a.path(), b.path() }));
    // One check covers both items together, rather than one for each file.
    ASSERT_EQ(f.checks.calls.size(), 1);
    EXPECT_EQ(f.checks.calls.first().only, (ImageLibrary::IDSet { a.id(), b.id() }));
    EXPECT_EQ(f.checks.adopted, (QList<ImageLibrary::IDSet> { { a.id(), b.id() } }));
}

TEST(LibraryRelocationTest, RelocationsElsewhereAreNotRegisteredAsLooseFiles)
{
    Fixture f;
    const ImageAsset a = item(QStringLiteral("/p/a.jpg"));
    f.library.assets.set({ a });
    // The new path lies outside every root, as the clip did in the move above. A plain relocation
    // still adds none.
    LibraryRelocation::applyRelocations(
        f.library, { { a.id(), QStringLiteral("/elsewhere/a.jpg") } }, QStringLiteral("t"), false);
    EXPECT_TRUE(f.library.accessRoots().isEmpty());
}

TEST(LibraryRelocationTest, CoverageNeedsTheRootOrAFolderBelowIt)
{
    ImageLibrary library;
    // The third path below begins with the same text as the root but names a different folder, so
    // comparing prefixes without the separator would wrongly cover it. A parent of the root is not
    // covered either.
    library.setAccessRoots({ { {}, QStringLiteral("/media/Photos") } });
    EXPECT_TRUE(LibraryRoots::isCovered(library, QStringLiteral("/media/Photos")));
    EXPECT_TRUE(LibraryRoots::isCovered(library, QStringLiteral("/media/Photos/2024/a.jpg")));
    EXPECT_FALSE(LibraryRoots::isCovered(library, QStringLiteral("/media/Photos2/a.jpg")));
    EXPECT_FALSE(LibraryRoots::isCovered(library, QStringLiteral("/media")));
}

TEST(LibraryRelocationTest, IdentityMapLeavesHiddenPackagedAndLibraryFilesOut)
{
    test::TempFolder folder;
    QDir dir(folder.path());
    for (const char* sub : { "a", "a/.hidden", "a/Shoot.vantorelle", "a/Old.photoslibrary", "a/deep/er" })
        ASSERT_TRUE(dir.mkpath(QString::fromUtf8(sub)));
    // Of these seven files only one.jpg and two.MOV belong in the map. The others are hidden, lie
    // in a hidden folder or in one of the two package folders, or have an extension that is not
    // allowed.
    for (const char* file : { "a/one.jpg", "a/deep/er/two.MOV", "a/.dot.jpg", "a/.hidden/three.jpg",
             "a/Shoot.vantorelle/four.jpg", "a/Old.photoslibrary/five.jpg", "a/notes.txt" })
        ASSERT_TRUE(folder.write(QString::fromUtf8(file), "x"));
    const std::optional<FileIdentity> one = FileIdentity::of(folder.file("a/one.jpg"));
    ASSERT_TRUE(one);
    // The allowed extensions are in lower case, and two.MOV still has to match.
    const QSet<QString> allowed { QStringLiteral("jpg"), QStringLiteral("mov") };

    const IdentityMap map
        = LibraryRelocation::buildIdentityMap({ folder.file("a") }, { one->volumeID }, allowed);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.find(*one, std::nullopt), folder.file("a/one.jpg"));
    EXPECT_EQ(map.find(*FileIdentity::of(folder.file("a/deep/er/two.MOV")), std::nullopt),
        folder.file("a/deep/er/two.MOV"));

    // A root on a volume that is not wanted is not looked at.
    EXPECT_TRUE(
        LibraryRelocation::buildIdentityMap({ folder.file("a") }, { QStringLiteral("other") }, allowed)
            .isEmpty());
}

// ext4 gives a deleted file's number to the next new file at once: the map
// finds a renamed or moved file, never the new one.
TEST(LibraryRelocationTest, IdentityMapFindsTheFileNotANewOneGivenItsNumber)
{
    // Needs a real ext4 file system, because the test depends on how it hands out file numbers.
    // Where none can be had the test is skipped rather than failed.
    const test::Ext4Folder folder;
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    // Afterwards a.jpg is gone and c.jpg has its number. The result keeps the identity and stamp
    // of the deleted file and the path of the new one.
    const auto reused = test::reuseNumber(folder.file("a.jpg"), folder.file("c.jpg"));
    ASSERT_TRUE(reused) << "the number was never given again";
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    ASSERT_TRUE(QFile(folder.file("moving.jpg")).open(QIODevice::WriteOnly));
    // Identity and stamp are read before the rename, as a catalog would have saved them. Renaming
    // within one file system changes neither the number nor the modification time.
    const std::optional<FileIdentity> moving = FileIdentity::of(folder.file("moving.jpg"));
    const std::optional<FileStamp> movingStamp = FileStamp::of(folder.file("moving.jpg"));
    ASSERT_TRUE(moving && movingStamp);
    ASSERT_TRUE(QFile::rename(folder.file("moving.jpg"), folder.file("sub/moved.jpg")));
    // Copies only volume and number and so leaves out the origin, like a record saved without one.
    // The stamp is then what tells two files with the same number apart.
    const auto stored = [](const FileIdentity& identity) {
        return FileIdentity { identity.volumeID, identity.fileID };
    };

    const IdentityMap map = LibraryRelocation::buildIdentityMap(
        { folder.path() }, { reused->identity.volumeID }, { QStringLiteral("jpg") });
    EXPECT_EQ(map.find(*moving, movingStamp), folder.file("sub/moved.jpg"));
    EXPECT_EQ(map.find(stored(*moving), movingStamp), folder.file("sub/moved.jpg"));
    // A file with this number does exist, at c.jpg, but it is not the one that was recorded.
    // Returning its path would tie the item to a stranger's picture.
    EXPECT_EQ(map.find(reused->identity, reused->stamp), std::nullopt);
    EXPECT_EQ(map.find(stored(reused->identity), reused->stamp), std::nullopt);
    // The new file itself is there to be found by its own identity.
    EXPECT_EQ(map.find(*FileIdentity::of(reused->newPath), std::nullopt), reused->newPath);
}

// One folder is open at a time however deep the tree: a walk that kept a
// descriptor per level ran out of them and passed over the deeper photos.
TEST(LibraryRelocationTest, IdentityMapWalksATreeDeeperThanTheDescriptorLimit)
{
    test::TempFolder folder;
    QString path = folder.path();
    QStringList photos;
    // Every level adds two characters, so the deepest path is about 2400 longer than the temporary
    // folder's and stays below the Linux limit of 4096 bytes.
    for (int level = 1; level <= 1200; ++level) {
        path += QStringLiteral("/x");
        ASSERT_TRUE(QDir().mkdir(path));
        // Names beside each folder, listed after it on ext4, keep the listing
        // of each level unfinished while the walk is below it.
        for (const char* beside : { "a.txt", "b.txt", "c.txt" })
            ASSERT_TRUE(folder.write(
                path.mid(folder.path().size() + 1) + QStringLiteral("/") + QString::fromUtf8(beside), "x"));
        // One photo near the top, one halfway and one at the very bottom: a walk that stops early
        // finds fewer than three.
        if (level == 1 || level == 600 || level == 1200) {
            photos << path + QStringLiteral("/photo.jpg");
            ASSERT_TRUE(folder.write(photos.last().mid(folder.path().size() + 1), "x"));
        }
    }
    // Any file in the tree would do, since only the volume is needed.
    const std::optional<FileIdentity> any = FileIdentity::of(folder.path());
    ASSERT_TRUE(any);
    // Each entry of /proc/self/fd is a descriptor this process has open. The limit has to start
    // from that number, because the test program already holds some.
    const int open = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit tight = limit;
    // Leaves room for about 16 more descriptors against 1200 levels. Only the soft limit is
    // lowered, which a process may raise again up to the hard limit without special rights.
    tight.rlim_cur = rlim_t(open + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The old limit is restored right after the walk and before any check. A failing ASSERT in
    // between would return early and leave the low limit to all later tests, and the lookups below
    // open files themselves.
    const IdentityMap map = LibraryRelocation::buildIdentityMap(
        { folder.path() }, { any->volumeID }, { QStringLiteral("jpg") });
    ::setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_EQ(map.size(), 3);
    for (const QString& photo : photos)
        EXPECT_EQ(map.find(*FileIdentity::of(photo), std::nullopt), photo);
}

// Each folder's files are found, wherever an unreadable folder stands among them.
TEST(LibraryRelocationTest, IdentityMapPassesOverFoldersItCannotRead)
{
    // Permissions do not stop root from reading a folder, so the closed one would be found as
    // well.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    test::TempFolder folder;
    QDir root(folder.path());
    for (const char* name : { "f1", "f2", "f3", "f4" }) {
        ASSERT_TRUE(root.mkpath(QString::fromUtf8(name) + QStringLiteral("/inner")));
        ASSERT_TRUE(folder.write(QString::fromUtf8(name) + QStringLiteral("/inner/photo.jpg"), "x"));
    }
    // The second folder in the order the walk lists them is closed.
    const QStringList listed = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    ASSERT_EQ(listed.size(), 4);
    const QString closed = folder.file(listed.at(1));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const std::optional<FileIdentity> any = FileIdentity::of(folder.path());
    ASSERT_TRUE(any);

    // The mode is put back as soon as the map is built, so that the closed folder can be entered
    // and cleared away again.
    const IdentityMap map = LibraryRelocation::buildIdentityMap(
        { folder.path() }, { any->volumeID }, { QStringLiteral("jpg") });
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    // Four photos less the one behind the closed folder.
    EXPECT_EQ(map.size(), 3);
    for (const QString& name : listed) {
        const QString photo = folder.file(name + QStringLiteral("/inner/photo.jpg"));
        if (folder.file(name) != closed) {
            EXPECT_EQ(map.find(*FileIdentity::of(photo), std::nullopt), photo);
        }
    }
}

// Runs the test above again under an ordinary account, since it skips itself when the tests run as
// root. The name is passed as text and has to be changed along with that test.
TEST(LibraryRelocationAsUserTest, IdentityMapPassesOverFoldersAnOrdinaryUserCannotRead)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    EXPECT_TRUE(
        user.run({ QStringLiteral("LibraryRelocationTest.IdentityMapPassesOverFoldersItCannotRead") }));
}

// Another catalog's item with the same number follows only when its record
// names the same file: the same origin, or without origins the same stamp.
TEST(LibraryRelocationTest, AnotherCatalogFollowsOnlyTheSameFileNotOneGivenItsNumber)
{
    // Two birth times for the same volume and number, as when a number is given again after the
    // first file was deleted.
    const FileOrigin born { FileOrigin::Kind::birth, 100 };
    const FileOrigin bornLater { FileOrigin::Kind::birth, 200 };
    struct Case {
        const char* name;
        FileIdentity there;
        FileStamp stamp;
        bool follows;
    };
    // The relocated item has origin 100 and the stamp (100.0, 5) from item(). With origins on both
    // sides only they count: the first case follows in spite of another stamp, and the second does
    // not in spite of the same one. The last two have no origin, so the stamp decides.
    const Case cases[] = {
        { "the same origin, another stamp", { "vol-1", 7, born }, { 300.0, 9 }, true },
        { "another origin, the same stamp", { "vol-1", 7, bornLater }, { 100.0, 5 }, false },
        { "no origin, the same stamp", { "vol-1", 7 }, { 100.0, 5 }, true },
        { "no origin, another stamp", { "vol-1", 7 }, { 300.0, 9 }, false },
    };
    for (const Case& c : cases) {
        ImageLibrary here;
        ImageLibrary there;
        ImageAsset a = item(QStringLiteral("/p/a.jpg"));
        a.setIdentity(FileIdentity { "vol-1", 7, born });
        // A different path from the relocated item's, so that only the identity can make this one
        // follow.
        ImageAsset theirs = item(QStringLiteral("/p/b.jpg"));
        theirs.setIdentity(c.there);
        theirs.setFileStamp(c.stamp);
        here.assets.set({ a });
        there.assets.set({ theirs });
        // Lets the relocation find the other open library. The list contains the library it
        // started from too, and both are captured by reference, so they have to live until the
        // relocation is done.
        here.services.openLibraries = [&] { return QList<ImageLibrary*> { &here, &there }; };
        LibraryRelocation::applyRelocations(
            here, { { a.id(), QStringLiteral("/q/a.jpg") } }, QStringLiteral("t"), false);
        EXPECT_EQ(
            there.assets->at(0).path(), c.follows ? QStringLiteral("/q/a.jpg") : QStringLiteral("/p/b.jpg"))
            << c.name;
    }
}

TEST(LibraryRelocationTest, AnotherCatalogFollowsTheSameFile)
{
    ImageLibrary here;
    ImageLibrary there;
    const ImageAsset a = item(QStringLiteral("/p/a.jpg"));
    ImageAsset same = item(QStringLiteral("/p/a.jpg"));
    // Without an identity only the path can link this item to the moved file.
    same.setIdentity(std::nullopt);
    ImageAsset other = item(QStringLiteral("/p/other.jpg"));
    // Same volume but file number 8 instead of 7, so it is a different file.
    other.setIdentity(FileIdentity { QStringLiteral("vol-1"), 8 });
    here.assets.set({ a });
    // The item that must stay comes first, so that changing simply the first entry would be
    // noticed.
    there.assets.set({ other, same });
    here.services.openLibraries = [&] { return QList<ImageLibrary*> { &here, &there }; };
    LibraryRelocation::applyRelocations(
        here, { { a.id(), QStringLiteral("/q/a.jpg") } }, QStringLiteral("t"), false);
    // An item without an identity is found by its old path; one with another identity is not.
    EXPECT_EQ(there.assets->at(0).path(), QStringLiteral("/p/other.jpg"));
    EXPECT_EQ(there.assets->at(1).path(), QStringLiteral("/q/a.jpg"));
}

} // namespace
} // namespace vt
