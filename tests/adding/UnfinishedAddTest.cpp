/*
 * Checks the record of an add that did not finish, and its mirror file. The record lists source
 * roots, each with an optional bookmark and done mark, beside a total and dates. The tests mark
 * roots as done, merge two runs, find where the roots are now and walk them for files still to
 * add. AddRecordStore keeps a dated mirror of the record, which is weighed against the saved copy
 * to decide which one counts.
 */
#include "adding/AddRecordStore.h"
#include "adding/UnfinishedAdd.h"
#include "platform/BinaryPlist.h"
#include "platform/Bookmark.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Source = UnfinishedAdd::Source;

// Makes a folder root without a bookmark. With `done` left out the root has never been marked,
// which is stored differently from an explicit false.
Source folder(const QString& path, std::optional<bool> done = std::nullopt)
{
    return Source { path, std::nullopt, true, done };
}

UnfinishedAdd record(QList<Source> sources, double started = 100, std::optional<double> updated = {})
{
    UnfinishedAdd made;
    made.sources = std::move(sources);
    // A fixed total lets the tests tell a total that was kept from one that was cleared.
    made.total = 40;
    made.started = PlistDate { started };
    if (updated)
        made.updated = PlistDate { *updated };
    return made;
}

TEST(UnfinishedAddTest, PendingAndAfterSaveLeaveDoneRootsOut)
{
    const UnfinishedAdd allDone = record({ folder("/a", true), folder("/b", true) });
    EXPECT_TRUE(allDone.pending().isEmpty());
    EXPECT_TRUE(allDone.resolved().isEmpty());
    // With no root pending there is nothing to carry on, so no record is left at all, rather than
    // one with an empty list.
    EXPECT_FALSE(allDone.afterSave());

    // A stored false is pending like an absent value.
    const UnfinishedAdd mixed = record({ folder("/a", true), folder("/b", false), folder("/c") });
    ASSERT_EQ(mixed.pending().size(), 2);
    EXPECT_EQ(mixed.pending()[0].path, "/b");
    // The record that remains holds only /b and /c, but its total is still the 40 of the whole
    // record.
    ASSERT_TRUE(mixed.afterSave());
    EXPECT_EQ(mixed.afterSave()->sources.size(), 2);
    EXPECT_EQ(mixed.afterSave()->total, 40);
}

TEST(UnfinishedAddTest, MarkDoneAlwaysMakesTheTotalStale)
{
    // Neither an empty set nor an unknown path marks a root, yet both must clear the total.
    for (const QSet<QString>& paths : { QSet<QString> {}, QSet<QString> { "/nowhere" } }) {
        UnfinishedAdd one = record({ folder("/a") });
        one.markDone(paths);
        EXPECT_FALSE(one.sources[0].done.value_or(false));
        EXPECT_FALSE(one.total);
    }
    UnfinishedAdd one = record({ folder("/a"), folder("/b") });
    one.markDone({ "/b" });
    EXPECT_EQ(one.pending().size(), 1);
    EXPECT_EQ(one.sources[1].done, true);
}

TEST(UnfinishedAddTest, MergeReopensKnownRootsInPlaceAndAppendsNewOnes)
{
    UnfinishedAdd mine = record({ folder("/a", true), folder("/b") });
    mine.sources[0].bookmark = QByteArray("mine");
    // The other run lists /c before /a, which must not change the order here: /a and /b keep their
    // places and /c goes to the end.
    UnfinishedAdd other = record({ folder("/c"), folder("/a") });
    other.sources[1].bookmark = QByteArray("theirs");
    other.sources[1].isFolder = false;
    mine.merge(other);
    ASSERT_EQ(mine.sources.size(), 3);
    EXPECT_EQ(mine.sources[0].path, "/a");
    // The other run names /a again, so its done mark is removed and it becomes pending once more.
    // Its own bookmark and folder flag win over the other run's values.
    EXPECT_FALSE(mine.sources[0].done);
    EXPECT_EQ(mine.sources[0].bookmark, QByteArray("mine"));
    EXPECT_TRUE(mine.sources[0].isFolder);
    EXPECT_EQ(mine.sources[2].path, "/c");
    EXPECT_FALSE(mine.total);

    // A root without a bookmark takes the other run's.
    UnfinishedAdd bare = record({ folder("/a") });
    bare.merge(other);
    EXPECT_EQ(bare.sources[0].bookmark, QByteArray("theirs"));
}

TEST(UnfinishedAddTest, PickTakesTheNewerCopyAndGivesTiesToTheMirror)
{
    const UnfinishedAdd saved = record({ folder("/saved") }, 100, 200);
    const UnfinishedAdd mirrored = record({ folder("/mirror") }, 100, 150);
    struct Case {
        const char* what;
        std::optional<UnfinishedAdd> saved;
        std::optional<AddRecordStore::Entry> local;
        std::optional<QString> expected;
    };
    // An entry carries its own date beside a record that may be absent. The saved copy dates from
    // 200, so an entry of 150 loses, one of 200 wins the tie, and one of 300 wins even without a
    // record, which makes the answer nothing. In the tie the record inside still says 150, so it
    // is the entry's date that is compared.
    const Case cases[] = {
        { "nothing", std::nullopt, std::nullopt, std::nullopt },
        { "saved only", saved, std::nullopt, "/saved" },
        { "mirror only", std::nullopt, AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/mirror" },
        { "mirror older", saved, AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/saved" },
        { "tie", saved, AddRecordStore::Entry { mirrored, PlistDate { 200 } }, "/mirror" },
        { "newer empty mirror", saved, AddRecordStore::Entry { std::nullopt, PlistDate { 300 } }, std::nullopt },
        // Without an update the saved copy is weighed by its start.
        { "by start", record({ folder("/saved") }, 160), AddRecordStore::Entry { mirrored, PlistDate { 150 } },
            "/saved" },
        { "by start, mirror newer", record({ folder("/saved") }, 140),
            AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/mirror" },
    };
    for (const Case& c : cases) {
        const std::optional<UnfinishedAdd> picked = UnfinishedAdd::pick(c.saved, c.local);
        EXPECT_EQ(picked ? std::optional<QString>(picked->sources[0].path) : std::nullopt, c.expected) << c.what;
    }
}

TEST(UnfinishedAddTest, ResolvedFallsBackToTheRecordedPath)
{
    test::TempFolder temp;
    QDir(temp.path()).mkpath("moved");
    QDir(temp.path()).mkpath("kept");
    const QString before = temp.file("before");
    QDir(temp.path()).mkpath("before");
    // The bookmark must be made while the folder still has its old name, since only then does the
    // later rename test whether it can follow the folder.
    const QByteArray bookmark = Bookmark::make(before);
    ASSERT_FALSE(bookmark.isEmpty());
    ASSERT_TRUE(QDir(temp.path()).rename("before", "after"));

    UnfinishedAdd one = record({
        Source { before, bookmark, true, std::nullopt }, // found by its bookmark after the rename
        Source { temp.file("kept"), QByteArray("not a bookmark"), false, std::nullopt },
        Source { temp.file("gone"), std::nullopt, true, std::nullopt },
        Source { temp.file("moved"), std::nullopt, true, true }, // done: not asked
    });
    const QList<UnfinishedAdd::Found> found = one.resolved();
    // The root marked done is skipped, so three of the four are answered, in the order of the
    // record.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].path, temp.file("after"));
    EXPECT_TRUE(found[0].isFolder);
    // Bytes that are no valid bookmark do not lose the root: the recorded path is tried instead
    // and exists here.
    EXPECT_EQ(found[1].path, temp.file("kept"));
    EXPECT_FALSE(found[1].isFolder); // from the record
    // A root that cannot be found still gets an answer, with an empty path, so the caller can tell
    // that it is missing.
    EXPECT_FALSE(found[2].path);
}

TEST(UnfinishedAddTest, NotYetAddedWalksOnlyWhatAddingWouldTake)
{
    test::TempFolder temp;
    QDir root(temp.path());
    for (const char* folderName : { "in/sub", "in/.hidden", "in/Report.pages", "in/.Trashes" })
        root.mkpath(folderName);
    for (const char* file : { "in/a.jpg", "in/sub/b.jpg", "in/sub/c.txt", "in/.hidden/d.jpg",
             "in/Report.pages/e.jpg", "in/.f.jpg", "in/known.jpg", "loose.jpg" })
        ASSERT_TRUE(temp.write(file, "x"));
    // Links are left out even when their target is a photo; a.jpg must appear once, under its own
    // path.
    ASSERT_EQ(QFile::link(temp.file("in/a.jpg"), temp.file("in/link.jpg")), true);

    const auto isPhoto = [](const QString& path) { return path.endsWith(".jpg"); };
    // The result follows the order of the roots, and the missing one adds nothing and does not end
    // the walk.
    const QStringList found = UnfinishedAdd::notYetAdded(
        { temp.file("in"), temp.file("loose.jpg"), temp.file("missing") }, { temp.file("in/known.jpg") }, isPhoto);
    EXPECT_EQ(found, (QStringList { temp.file("in/a.jpg"), temp.file("in/sub/b.jpg"), temp.file("loose.jpg") }));

    // A stop ends the walk with what was found so far.
    int asked = 0;
    // The first two questions let the walk go on and the third ends it, before the four files that
    // would match here can all be found.
    const QStringList stopped = UnfinishedAdd::notYetAdded(
        { temp.file("in"), temp.file("loose.jpg") }, {}, isPhoto, [&] { return ++asked > 2; });
    EXPECT_LT(stopped.size(), 3);
}

TEST(AddRecordStoreTest, MirrorFilesRoundTripAndDamagedOnesReadAsAbsent)
{
    // The file is not in a temporary folder, so a fresh UUID keeps this test away from other
    // mirror files. The fixed part of the id has 10 characters, hence mid(10) below, and each
    // colon or slash becomes an underscore in the file name.
    const QString id = QStringLiteral("file:/Cat:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(AddRecordStore::filePath(id).endsWith(
        QStringLiteral("file__Cat_") + id.mid(10) + QStringLiteral(".plist")));
    EXPECT_FALSE(AddRecordStore::read(id));

    UnfinishedAdd one = record({ Source { "/a", QByteArray("bm"), true, true }, folder("/b") }, 100, 250);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    ASSERT_TRUE(AddRecordStore::write(one, id, now));
    std::optional<AddRecordStore::Entry> back = AddRecordStore::read(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->record, one);
    // The entry takes its date from the record's own update, 250, and not from the `now` passed to
    // write().
    EXPECT_EQ(back->updated, PlistDate { 250 });

    // Without a record the entry is dated now.
    ASSERT_TRUE(AddRecordStore::write(std::nullopt, id, now));
    back = AddRecordStore::read(id);
    // An entry without a record is still an entry. It must not read like a missing file, because
    // its date can overrule an older saved copy.
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->record);
    EXPECT_EQ(back->updated, PlistDate::fromDateTime(now));

    // A record missing a required key spoils the whole entry.
    PlistValue::Dictionary broken = AddRecordStore::Entry { one, PlistDate { 1 } }.toPlist().toDictionary();
    // toDictionary() gives a separate value, so the changed inner dictionary has to be inserted
    // again. The outer entry keeps a valid date, and only the inner record is damaged.
    PlistValue::Dictionary inner = broken.value("record").toDictionary();
    inner.remove("added");
    broken.insert("record", inner);
    QFile file(AddRecordStore::filePath(id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BinaryPlist::write(broken));
    // QFile buffers its writes, so the file is closed before it is read back through another
    // handle.
    file.close();
    EXPECT_FALSE(AddRecordStore::read(id));

    AddRecordStore::remove(id);
    EXPECT_FALSE(QFile::exists(AddRecordStore::filePath(id)));
    AddRecordStore::remove(id); // no file: nothing to fail
}

} // namespace
} // namespace vt
