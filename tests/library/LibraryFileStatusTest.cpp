/*
 * Checks how a library's sets of missing, changed and noted items become a rank, short words, a
 * refusal to write and an entry in the shared map of unreachable paths. The tests set the
 * library's fields directly and read the outcome right after, with no waiting for events.
 * UnreachableFiles and NotificationCenter are reached through shared(), so their state lies
 * outside the library under test. The last two tests cover what hangs on these states: a message
 * tied to items, and letting go of a drive's files.
 */
#include "library/ImageLibrary.h"

#include "filestate/UnreachableFiles.h"
#include "library/ItemOrder.h"
#include "library/LibraryFileState.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Makes a new random id on each call, so two calls with one path give two different items. Keep
// the returned asset and ask by its id.
ImageAsset at(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
}

TEST(LibraryFileStatusTest, RealChangesRaiseTheRevisionAndPublishTheUnreachablePaths)
{
    ImageLibrary library;
    const ImageAsset a = at(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = at(QStringLiteral("/p/b.jpg"));
    library.assets.set({ a, b });

    library.missingIDs.set({ a.id() });
    // Read after the first set, so the comparisons below measure only what comes later.
    const std::uint64_t revision = library.fileStateRevision();
    EXPECT_EQ(UnreachableFiles::shared().reason(a.path()), QStringLiteral("File not found"));
    // An equal set changes nothing.
    library.missingIDs.set({ a.id() });
    EXPECT_EQ(library.fileStateRevision(), revision);

    // Cloud-only and changed files stay usable.
    library.fileNotes.set({ { b.id(), FileNote::changed() } });
    // Exactly one more than the value read above: this set counted once and the equal set before
    // it not at all.
    EXPECT_EQ(library.fileStateRevision(), revision + 1);
    EXPECT_FALSE(UnreachableFiles::shared().reason(b.path()));

    // While a check applies its result the map waits for the check.
    library.applyingCheck = true;
    library.changedIDs.set({ b.id() });
    EXPECT_FALSE(UnreachableFiles::shared().reason(b.path()));
    // The flag has to be down before the sets below, or the map would go on waiting and keep the
    // reason for a.
    library.applyingCheck = false;

    // An empty map forgets the catalog.
    library.missingIDs.set({});
    library.changedIDs.set({});
    EXPECT_FALSE(UnreachableFiles::shared().reason(a.path()));
}

// Each row sets up one item. The lowest rank that applies wins: a file both replaced (0) and
// missing (1) gets 0 and the words for replaced. Rank 6 with empty words means no state.
TEST(LibraryFileStatusTest, TheFirstStateThatAppliesGivesTheRankAndTheShortWords)
{
    const std::optional<FileNote> none;
    const struct {
        const char* what;
        bool replaced;
        bool missing;
        std::optional<FileNote> note;
        int rank;
        QString words;
    } cases[] = {
        { "nothing", false, false, none, 6, QString() },
        { "replaced", true, false, none, 0, QStringLiteral("Replaced") },
        { "missing", false, true, none, 1, QStringLiteral("File not found") },
        { "replaced and missing", true, true, none, 0, QStringLiteral("Replaced") },
        { "replaced, noted offline", true, false, FileNote::offline(QStringLiteral("Photos")), 0,
            QStringLiteral("Replaced") },
        { "missing, noted in the Trash", false, true, FileNote::inTrash(), 1,
            QStringLiteral("File not found") },
        { "in the Trash", false, false, FileNote::inTrash(), 2, QStringLiteral("In the Trash") },
        { "offline", false, false, FileNote::offline(QStringLiteral("Photos")), 3,
            QStringLiteral("Drive not connected: Photos") },
        { "in the cloud", false, false, FileNote::cloudOnly(), 4, QStringLiteral("In the cloud") },
        { "changed by another app", false, false, FileNote::changed(), 5,
            QStringLiteral("Changed by another app") },
    };
    ImageLibrary library;
    ImageLibrary::Items items;
    ImageLibrary::IDSet replaced;
    ImageLibrary::IDSet missing;
    ImageLibrary::IDMap<FileNote> notes;
    for (const auto& c : cases) {
        // Appended in table order, so items[i] belongs to cases[i] in the checks below. The id is
        // random and has to be read back through last().
        items.append(at(QStringLiteral("/p/%1.jpg").arg(QString::fromUtf8(c.what))));
        if (c.replaced)
            replaced.insert(items.last().id());
        if (c.missing)
            missing.insert(items.last().id());
        if (c.note)
            notes.insert(items.last().id(), *c.note);
    }
    library.assets.set(items);
    library.changedIDs.set(replaced);
    library.missingIDs.set(missing);
    library.fileNotes.set(notes);
    // Looked up below with a default of 6, so an item without a state may be absent from this
    // table.
    const QHash<QUuid, int> sortRanks = ItemOrder::fileStatusRanks(replaced, missing, notes);
    // The sort's snapshot holds the library's states as they are, no table made of them.
    const EditSnapshot snapshot = library.editSnapshot();
    // Asks for the same storage, not for equal contents: a copy built entry by entry would fail
    // here.
    EXPECT_TRUE(snapshot.fileNotes.isSharedWith(library.fileNotes.get()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QUuid id = items[i].id();
        EXPECT_EQ(library.fileStatusShort(id), cases[i].words);
        EXPECT_EQ(library.fileStatusRank(id), cases[i].rank);
        // The list and the library's sort order by the same ranks.
        EXPECT_EQ(sortRanks.value(id, 6), cases[i].rank);
        EXPECT_EQ(snapshot.fileStatusRank(id), cases[i].rank);
    }
    // A write into a file that is both missing and replaced is refused as
    // missing, and its path is unreachable as missing.
    const ImageAsset& both = items[3];
    // Row 3 shows the words for replaced, yet for a refusal missing comes first, so the two orders
    // must not be merged. The assertion guards the dereference on the next line.
    ASSERT_TRUE(library.refusal(both.id()));
    EXPECT_EQ(library.refusal(both.id())->kind, Refusal::Kind::notFound);
    EXPECT_EQ(UnreachableFiles::shared().reason(both.path()), QStringLiteral("File not found"));
}

TEST(LibraryFileStatusTest, AMessageAboutItemsGoesOnceAllOfThemAreUsable)
{
    ImageLibrary library;
    const ImageAsset a = at(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = at(QStringLiteral("/p/b.jpg"));
    library.assets.set({ a, b });
    library.missingIDs.set({ a.id(), b.id() });
    library.flashStatus(QStringLiteral("Two files are missing"), ImageLibrary::IDSet { a.id(), b.id() });
    // One of the message's two items is usable again but b is not, so the text stays until the
    // next set empties the group.
    library.missingIDs.set({ b.id() });
    EXPECT_TRUE(library.transientStatus->has_value());
    library.missingIDs.set({});
    EXPECT_FALSE(library.transientStatus->has_value());
}

TEST(LibraryFileStatusTest, ItemsOfADriveAndLettingGoOfIt)
{
    ImageLibrary library;
    const ImageAsset card = at(QStringLiteral("/media/u/Cards/a.mov"));
    // Begins with the same characters as the drive /media/u/Cards. Matching by bare prefix,
    // without the separator, would wrongly take this item in.
    const ImageAsset other = at(QStringLiteral("/media/u/Cards 2/a.mov"));
    const ImageAsset noted = at(QStringLiteral("/elsewhere/b.jpg"));
    library.assets.set({ card, other, noted });
    // This path lies outside the drive's root, so the item can be found only through the drive
    // name in its note.
    library.fileNotes.set({ { noted.id(), FileNote::offline(QStringLiteral("Cards")) } });
    EXPECT_EQ(LibraryFileState::itemIDs(library, QStringLiteral("/media/u/Cards"), QStringLiteral("Cards")),
        (ImageLibrary::IDSet { card.id(), noted.id() }));
    // With an empty root only the name counts: card has no note and drops out, although its path
    // is on the drive.
    EXPECT_EQ(LibraryFileState::itemIDs(library, QString(), QStringLiteral("Cards")),
        ImageLibrary::IDSet { noted.id() });

    QStringList roots;
    // The callback writes to the local list by reference, so the observer is removed at the end,
    // while the list still exists.
    const NotificationCenter::Token observer = NotificationCenter::shared().observe(
        QString::fromLatin1(ImageLibrary::driveStoppedAnswering), nullptr,
        [&](const Notification& n) { roots << n.userInfo.value(QStringLiteral("root")).toString(); });
    library.gridPlayingID.set(other.id());
    // The item playing is on the other drive and keeps playing, but the notification is still
    // posted.
    LibraryFileState::releaseFiles(library, QStringLiteral("/media/u/Cards"));
    EXPECT_EQ(library.gridPlayingID.get(), other.id());
    library.gridPlayingID.set(card.id());
    LibraryFileState::releaseFiles(library, QStringLiteral("/media/u/Cards"));
    EXPECT_FALSE(library.gridPlayingID.get());
    // One entry for each of the two releases, including the one that found nothing playing to let
    // go.
    EXPECT_EQ(roots, (QStringList { QStringLiteral("/media/u/Cards"), QStringLiteral("/media/u/Cards") }));
    NotificationCenter::shared().removeObserver(observer);
}

} // namespace
} // namespace vt
