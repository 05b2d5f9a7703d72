/*
 * Sends menu commands through the window's router and checks which items get read again and what
 * the user is asked on the way. A test fills in its answers before the send and finds the
 * questions afterwards in the list of alerts. The rebuild's reader is replaced by one that notes
 * ids, and since the runs end some time after the send, the tests wait on that list or on the
 * library's own record of running work.
 */
#include "window/ui/RebuildFlow.h"

#include "CatalogWindowFixture.h"
#include "catalog/CatalogWork.h"
#include "details/Rebuild.h"

#include <mutex>

namespace vt {
namespace {

class RebuildFlowTest : public windowtest::CatalogWindowFixture {
protected:
    std::mutex lock;
    QList<QUuid> read; // the items the rebuild read, under the lock

    // Rebuilds read nothing from disk: each item read keeps what it had.
    void noteRereads()
    {
        Rebuild& rebuild = catalog.work().rebuild();
        rebuild.seams.read
            = [this](const Rebuild::Target& target, const std::optional<AssetMetadata>& previous, bool) {
                  std::lock_guard guard(lock);
                  read << target.id;
                  return Rebuild::Reread { target.id, target.url, previous, std::nullopt, std::nullopt };
              };
        rebuild.seams.batchMilliseconds = 10;
    }
};

TEST_F(RebuildFlowTest, RebuildAsksOnceAfterDoNotShowAgain)
{
    noteRereads();
    library().selectedIDs.set({ a.id() });
    // Answer 1 declines the rebuild while the tick is still kept. That is why nothing runs after
    // the first send, and why the second send goes straight to a rebuild without asking.
    answers = { 1 };
    suppressions = { true };
    router.send(QStringLiteral("rebuildItem:"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Rebuild 1 item?"));
    // A rebuild that began would be running and writing the item now.
    EXPECT_TRUE(library().rebuildRuns.isEmpty());
    EXPECT_FALSE(library().writingIDs.contains(a.id()));
    router.send(QStringLiteral("rebuildItem:"));
    EXPECT_EQ(alerts.size(), 1);
    // Once every run has ended the item was read once: by the second send's run alone.
    EXPECT_TRUE(test::waitUntil([&] {
        // An empty list of runs is also what holds before a run begins, so the wait needs a read
        // to have happened as well.
        std::lock_guard guard(lock);
        return !read.isEmpty() && library().rebuildRuns.isEmpty();
    }));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(read, QList<QUuid> { a.id() });
    }
    // The tick was stored in the shared defaults, where it would outlast this test and silence the
    // question elsewhere.
    UserDefaults::shared().remove(QStringLiteral("VT.rebuild.suppressCaseAConfirm"));
}

TEST_F(RebuildFlowTest, EmbedThenRebuildRebuildsTheSelectionTheUserConfirmed)
{
    noteRereads();
    library().selectedIDs.set({ a.id(), b.id() });
    // Only the first item gets an unembedded rating, so the embed step is asked for one of the two
    // selected items while the rebuild must still cover both.
    library().setRating(4, { a.id() });
    ASSERT_TRUE(library().pendingEmbedFields->contains(a.id()));
    QSet<QUuid> embedAsked;
    controller().hooks.embedPendingLabels
        = [&](ImageLibrary& lib, const QSet<QUuid>& ids,
              std::function<void(CatalogWindowController::EmbedResult)> done) {
              embedAsked = ids;
              auto pending = lib.pendingEmbedFields.get();
              for (const QUuid& id : ids)
                  pending.remove(id);
              lib.pendingEmbedFields.set(pending);
              // The user chose other items while the files were written.
              lib.selectedIDs.set({ c.id() });
              // Calling back comes last: the selection has to have moved to the third item before
              // the flow goes on, or the test could not tell a remembered selection from a fresh
              // one.
              done({ int(ids.size()), {}, 0 });
          };
    answers = { 1, 0 };
    router.send(QStringLiteral("rebuildItem:"));
    ASSERT_GE(alerts.size(), 1);
    EXPECT_EQ(alerts.first().buttons.value(1), QStringLiteral("Embed Then Rebuild"));
    EXPECT_EQ(embedAsked, QSet<QUuid> { a.id() });
    // A flow that looked at the selection again would read the third item alone, and this wait for
    // two reads would run out.
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard guard(lock);
        return read.size() == 2;
    }));
    EXPECT_EQ(QSet<QUuid>(read.cbegin(), read.cend()), (QSet<QUuid> { a.id(), b.id() }));
}

TEST_F(RebuildFlowTest, ReadChangesWithNoChangedSelectionReadsEveryChangedItem)
{
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    library().selectedIDs.set({ a.id() });
    ASSERT_TRUE(validated(QStringLiteral("readChangesFromFiles:")).enabled);
    router.send(QStringLiteral("readChangesFromFiles:"));
    // The mark is there as soon as the send returns. Waiting for it to go lets the reading finish
    // before the fixture is taken down.
    EXPECT_TRUE(library().writingIDs.contains(c.id()));
    EXPECT_TRUE(test::waitUntil([&] { return library().writingIDs.isEmpty(); }));
}

} // namespace
} // namespace vt
