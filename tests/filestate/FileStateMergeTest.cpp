/*
 * Merges invented check results into the verdicts published before and compares both the new
 * library state and the tally of changes counted as made outside the application. Each merge call
 * takes the states found, the paths the run asked about, whether the run was scoped, the items as
 * they are now, the three earlier collections and the ids checked before. An id that was asked
 * about but has no state counts as present. Most cases go through one helper that moves a single
 * item from one verdict to another, and a second helper turns the tally into text for the table.
 * Later tests call merge directly where several items, paths or runs matter.
 */
#include "filestate/FileStateMerge.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using FileStateMerge::Known;
using FileStateMerge::NowItem;
using FileStateMerge::Outside;
using FileStateMerge::Result;
using K = Known::Kind;

// The library before a run, as three published values.
struct Before {
    QSet<QUuid> missing;
    // Holds the replaced verdicts. The kind called changed is kept as a note instead, so the two
    // must not be mixed up in put().
    QSet<QUuid> changed;
    QHash<QUuid, FileNote> notes;

    void put(const QUuid& id, const Known& verdict)
    {
        switch (verdict.kind) {
        case K::missing:
            missing.insert(id);
            break;
        case K::replaced:
            changed.insert(id);
            break;
        case K::inTrash:
            notes.insert(id, FileNote::inTrash());
            break;
        case K::cloudOnly:
            notes.insert(id, FileNote::cloudOnly());
            break;
        case K::changed:
            notes.insert(id, FileNote::changed());
            break;
        case K::offline:
            notes.insert(id, FileNote::offline(verdict.drive));
            break;
        // A present file leaves no trace in the three collections, so only the set of ids checked
        // before tells it from an item never looked at.
        case K::present:
            break;
        }
    }
};

// Gives the state a run would report for a verdict. Present has no state of its own, so it becomes
// nullopt and transition() leaves the id out of the hash.
std::optional<FileState> stateOf(const Known& verdict)
{
    switch (verdict.kind) {
    case K::missing:
        return FileState::missing();
    case K::replaced:
        return FileState::replaced();
    case K::inTrash:
        return FileState::inTrash(QStringLiteral("/home/u/.local/share/Trash/files/a.jpg"));
    case K::cloudOnly:
        return FileState::cloudOnly();
    case K::changed:
        return FileState::changed();
    case K::offline:
        return FileState::offline(verdict.drive);
    case K::present:
        return std::nullopt;
    }
    return std::nullopt;
}

// One item checked before, whose verdict goes from `from` to `to`.
Result transition(const Known& from, const Known& to)
{
    // One id stands in the earlier verdict, the paths asked about, the current items and the ids
    // checked before. Without it in the last set the change would be taken as a first check and
    // count nothing.
    const QUuid id = QUuid::createUuid();
    const QString path = QStringLiteral("/photos/a.jpg");
    Before before;
    before.put(id, from);
    QHash<QUuid, FileState> states;
    if (const std::optional<FileState> state = stateOf(to))
        states.insert(id, *state);
    // The path is the same in the run and in the current items, so the item is not taken as moved
    // meanwhile. The false makes this a full run.
    return FileStateMerge::merge(states, { { id, path } }, false, { { id, path, false } }, before.missing,
        before.changed, before.notes, { id });
}

// What a tally counted, as one line: "deleted", "connected[A] replaced", "".
QString counted(const Outside& o)
{
    QStringList parts;
    // The value counts items per drive, and the key is the drive's name, so offline on A to
    // present gives connected[A]=1.
    for (auto it = o.connected.cbegin(); it != o.connected.cend(); ++it)
        parts << QStringLiteral("connected[%1]=%2").arg(it.key()).arg(*it);
    for (auto it = o.disconnected.cbegin(); it != o.disconnected.cend(); ++it)
        parts << QStringLiteral("disconnected[%1]=%2").arg(it.key()).arg(*it);
    // The order here fixes the order of the text the table expects: drives first, then these
    // kinds. Offline on A to replaced therefore reads connected[A]=1 replaced=1.
    const QList<QPair<qint64, const char*>> kinds { { o.renamed, "renamed" }, { o.moved, "moved" },
        { o.trashed, "trashed" }, { o.replaced, "replaced" }, { o.deleted, "deleted" },
        { o.putBack, "putBack" }, { o.changedByApp, "changedByApp" } };
    // Kinds with a zero count are left out, so a tally in which nothing counted becomes an empty
    // string.
    for (const auto& [count, name] : kinds)
        if (count)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(count);
    return parts.join(QLatin1Char(' '));
}

// Every cell of the table of changes, with whether the file's name is kept
// for a one-file message (only when a change of the file itself counted).
TEST(FileStateMergeTest, EveryChangeOfVerdictCountsAsTheTableSays)
{
    const Known present { K::present, {} };
    const Known missing { K::missing, {} };
    const Known replaced { K::replaced, {} };
    const Known trash { K::inTrash, {} };
    const Known cloud { K::cloudOnly, {} };
    const Known byApp { K::changed, {} };
    // Two drive names are needed to tell a switch of drives from no change: A to B counts one
    // connected and one disconnected, while A to A counts nothing.
    const Known offA { K::offline, QStringLiteral("A") };
    const Known offB { K::offline, QStringLiteral("B") };
    struct Case {
        Known from;
        Known to;
        // The exact text counted() must give, so a count that should not be there fails the case
        // as well as one that is absent.
        const char* counts;
        bool named;
    };
    // A drive coming back is counted along with what is then found on it, except when the file is
    // missing: offline on A to missing counts nothing. Going to or from cloudOnly adds no count of
    // its own, and neither does changed to present.
    const QList<Case> cases {
        { present, present, "", false },
        { present, missing, "deleted=1", true },
        { present, replaced, "replaced=1", true },
        { present, trash, "trashed=1", true },
        { present, cloud, "", false },
        { present, byApp, "changedByApp=1", true },
        { present, offB, "disconnected[B]=1", false },
        { missing, present, "putBack=1", true },
        { missing, replaced, "replaced=1", true },
        { missing, trash, "trashed=1", true },
        { missing, cloud, "", false },
        { missing, byApp, "changedByApp=1", true },
        { missing, offB, "disconnected[B]=1", false },
        { replaced, present, "putBack=1", true },
        { replaced, missing, "deleted=1", true },
        { replaced, trash, "trashed=1", true },
        { replaced, byApp, "changedByApp=1", true },
        { replaced, offB, "disconnected[B]=1", false },
        { trash, present, "putBack=1", true },
        { trash, missing, "deleted=1", true },
        { trash, replaced, "replaced=1", true },
        { trash, cloud, "", false },
        { trash, byApp, "changedByApp=1", true },
        { cloud, present, "", false },
        { cloud, missing, "deleted=1", true },
        { cloud, replaced, "replaced=1", true },
        { cloud, trash, "trashed=1", true },
        { cloud, byApp, "changedByApp=1", true },
        { cloud, offB, "disconnected[B]=1", false },
        { byApp, present, "", false },
        { byApp, missing, "deleted=1", true },
        { byApp, replaced, "replaced=1", true },
        { byApp, trash, "trashed=1", true },
        { byApp, cloud, "", false },
        { byApp, offB, "disconnected[B]=1", false },
        { offA, present, "connected[A]=1", false },
        { offA, missing, "", false },
        { offA, replaced, "connected[A]=1 replaced=1", true },
        { offA, trash, "connected[A]=1 trashed=1", true },
        { offA, cloud, "connected[A]=1", false },
        { offA, byApp, "connected[A]=1 changedByApp=1", true },
        { offA, offB, "connected[A]=1 disconnected[B]=1", false },
        { offA, offA, "", false },
    };
    for (const Case& c : cases) {
        const Result result = transition(c.from, c.to);
        // Verdict kinds are printed as their enum numbers, which is enough to find the failing
        // row.
        const QString label = QStringLiteral("%1 -> %2").arg(int(c.from.kind)).arg(int(c.to.kind));
        EXPECT_EQ(counted(result.outside), QLatin1String(c.counts)) << qPrintable(label);
        EXPECT_EQ(result.outside.oneName.has_value(), c.named) << qPrintable(label);
        // The item is reported as checked even in rows where nothing is counted.
        EXPECT_EQ(result.checked.size(), 1) << qPrintable(label);
    }
}

TEST(FileStateMergeTest, AOneChangeMessageNamesTheFileThatChanged)
{
    // b.jpg comes back from the cloud (counts nothing) after a.jpg was deleted.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QList<NowItem> now { { a, QStringLiteral("/p/a.jpg"), false },
        { b, QStringLiteral("/p/b.jpg"), false } };
    // b was asked about and has no state, so its cloudOnly note gives way to present. Both ids
    // were checked before, so a silent b is due to the kind of change and not to a first check.
    const Result result = FileStateMerge::merge({ { a, FileState::missing() } },
        { { a, QStringLiteral("/p/a.jpg") }, { b, QStringLiteral("/p/b.jpg") } }, false, now, {}, {},
        { { b, FileNote::cloudOnly() } }, { a, b });
    EXPECT_EQ(result.outside.deleted, 1);
    // The name must come from the item that counted. Taking the last item whose verdict changed
    // would give b.jpg.
    EXPECT_EQ(result.outside.oneName, QStringLiteral("a.jpg"));
    EXPECT_TRUE(result.outside.message().startsWith(QStringLiteral("“a.jpg”")));
}

TEST(FileStateMergeTest, AFullRunReplacesEverythingAndAScopedRunOnlyWhatItChecked)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QList<NowItem> now { { a, QStringLiteral("/p/a.jpg"), false },
        { b, QStringLiteral("/p/b.jpg"), false }, { c, QStringLiteral("/p/c.jpg"), false } };
    const QHash<QUuid, QString> all { { a, QStringLiteral("/p/a.jpg") }, { b, QStringLiteral("/p/b.jpg") },
        { c, QStringLiteral("/p/c.jpg") } };
    const QHash<QUuid, FileNote> notes { { c, FileNote::inTrash() } };

    // Everything present again: all sets empty, put back counted for the checked.
    const Result full = FileStateMerge::merge({}, all, false, now, { a }, { b }, notes, { a, b, c });
    EXPECT_TRUE(full.missing.isEmpty());
    EXPECT_TRUE(full.changed.isEmpty());
    EXPECT_TRUE(full.notes.isEmpty());
    EXPECT_TRUE(full.follows.isEmpty());
    EXPECT_TRUE(full.unreachable.isEmpty());
    // a was missing, b was replaced and c was in the Trash, so each of the three counts once as
    // put back.
    EXPECT_EQ(full.outside.putBack, 3);

    // A scoped run over b alone keeps a's and c's verdicts.
    const Result scoped = FileStateMerge::merge({ { b, FileState::missing() } },
        { { b, QStringLiteral("/p/b.jpg") } }, true, now, { a }, { b }, notes, { b });
    // a stays from before, as it was not asked about, and b joins it. b also leaves the changed
    // set, because its new verdict takes the place of the old one.
    EXPECT_EQ(scoped.missing, (QSet<QUuid> { a, b }));
    EXPECT_TRUE(scoped.changed.isEmpty());
    EXPECT_EQ(scoped.notes, notes);
    EXPECT_EQ(scoped.outside.deleted, 1);
    // The map of unreachable paths is built from the merged verdicts, so c is in it through its
    // old note although this run never checked it.
    EXPECT_EQ(scoped.unreachable.value(QStringLiteral("/p/c.jpg")), QStringLiteral("In the Trash"));

    // A first check of an item reports it but counts nothing.
    const Result first = FileStateMerge::merge(
        { { a, FileState::missing() } }, { { a, QStringLiteral("/p/a.jpg") } }, false, now, {}, {}, {}, {});
    // The set of ids checked before is empty here, which is what keeps the deletion out of the
    // tally.
    EXPECT_EQ(first.missing, QSet<QUuid> { a });
    EXPECT_TRUE(first.outside.isEmpty());
}

TEST(FileStateMergeTest, AnItemThatMovedDuringTheRunKeepsItsOldVerdicts)
{
    const QUuid a = QUuid::createUuid();
    const QList<NowItem> now { { a, QStringLiteral("/p/renamed.jpg"), false } };
    // The verdict was found at /p/a.jpg, but the item now points to /p/renamed.jpg, so it says
    // nothing about the current file. The item starts with both a missing entry and a note to show
    // that each collection is carried over.
    const Result result
        = FileStateMerge::merge({ { a, FileState::replaced() } }, { { a, QStringLiteral("/p/a.jpg") } },
            false, now, { a }, {}, { { a, FileNote::offline(QStringLiteral("X")) } }, { a });
    // This set holds items whose path changed while the run was going. It is not the outside.moved
    // count, which is for files found in another place.
    EXPECT_EQ(result.moved, QSet<QUuid> { a });
    EXPECT_FALSE(result.checked.contains(a));
    EXPECT_EQ(result.missing, QSet<QUuid> { a });
    EXPECT_TRUE(result.changed.isEmpty());
    EXPECT_EQ(result.notes.value(a), FileNote::offline(QStringLiteral("X")));
    EXPECT_TRUE(result.outside.isEmpty());

    // The same path in the other Unicode form did not move.
    const QString composed = QStringLiteral("/p/caf\u00e9.jpg");
    const QString decomposed = QStringLiteral("/p/cafe\u0301.jpg");
    // The two texts differ in code points, é as one character or as e with a combining accent, so
    // a plain string comparison would take the item as moved and drop its verdict.
    const Result same = FileStateMerge::merge(
        {}, { { a, decomposed } }, false, { { a, composed, false } }, {}, {}, {}, { a });
    EXPECT_TRUE(same.moved.isEmpty());
}

TEST(FileStateMergeTest, FollowedFilesCountAsRenamedOrMoved)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QList<NowItem> now { { a, QStringLiteral("/p/a.jpg"), false } };
    // The ids checked before are empty, yet the rename is counted: a followed file counts on its
    // first check too, unlike a missing one.
    const Result renamed = FileStateMerge::merge({ { a, FileState::moved(QStringLiteral("/p/new.jpg")) } },
        { { a, QStringLiteral("/p/a.jpg") } }, false, now, {}, {}, {}, {});
    EXPECT_EQ(renamed.follows.value(a), QStringLiteral("/p/new.jpg"));
    EXPECT_EQ(renamed.outside.renamed, 1);
    EXPECT_EQ(renamed.outside.oneName, QStringLiteral("a.jpg"));
    EXPECT_EQ(renamed.outside.oneNewName, QStringLiteral("new.jpg"));

    // Here the file keeps its name and its folder changes, so it counts as moved and not as
    // renamed.
    const Result moved
        = FileStateMerge::merge({ { a, FileState::rebased(QStringLiteral("/media/u/D/p/a.jpg")) } },
            { { a, QStringLiteral("/p/a.jpg") } }, false, now, {}, {}, {}, {});
    EXPECT_EQ(moved.outside.moved, 1);
    EXPECT_EQ(moved.outside.renamed, 0);

    // Declined relocations are forgotten for files present again, not for missing ones.
    const QList<NowItem> declined { { a, QStringLiteral("/p/a.jpg"), true },
        { b, QStringLiteral("/p/b.jpg"), true } };
    // The true in each current item marks a declined relocation. Only b has a state, so a is taken
    // as present and is the only one to be cleared.
    const Result again = FileStateMerge::merge({ { b, FileState::missing() } },
        { { a, QStringLiteral("/p/a.jpg") }, { b, QStringLiteral("/p/b.jpg") } }, false, declined, {}, {}, {},
        {});
    EXPECT_EQ(again.clearDeclined, QSet<QUuid> { a });
}

TEST(FileStateMergeTest, UnreachablePathsKeepTheLaterItemsReason)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QString shared = QStringLiteral("/p/same.jpg");
    // a is missing and b is offline at the same path. b comes later in the list, so its reason
    // takes the place of a's.
    const auto map
        = FileStateMerge::unreachableMap({ { a, shared }, { b, shared }, { c, QStringLiteral("/p/c.jpg") } },
            { a }, {}, { { b, FileNote::offline(QStringLiteral("Card")) }, { c, FileNote::cloudOnly() } });
    EXPECT_EQ(map.value(shared), QStringLiteral("Drive not connected: Card"));
    // A cloudOnly note does not make a path unreachable.
    EXPECT_FALSE(map.contains(QStringLiteral("/p/c.jpg")));
    // Nothing unusable: no walk at all.
    EXPECT_TRUE(
        FileStateMerge::unreachableMap({ { a, shared } }, {}, {}, { { a, FileNote::changed() } }).isEmpty());
}

} // namespace
} // namespace vt
