#include "catalog/CatalogThumbnails.h"

#include "support/TestSupport.h"

#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>

#include <gtest/gtest.h>

namespace vt {
namespace {

using CatalogThumbnails::SaveSnapshot;

const QUuid kItem = QUuid::fromString(QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000A}"));

QString heicName()
{
    return ThumbnailStore::fileName(kItem, ThumbnailStore::heic());
}

// What a save clears of the store: exactly what its snapshot held and was not
// changed again while it ran; a failed save clears nothing.
struct SaveCase {
    const char* name;
    std::function<void(ThumbnailStore&)> before; // before the save's snapshot
    std::function<void(ThumbnailStore&)> during; // while the save writes
    bool succeeded;
    // What stays for the next save.
    QHash<QString, QByteArray> unsaved;
    QSet<QString> deletes;
};

TEST(CatalogThumbnailsTest, ASaveClearsWhatItsSnapshotHeldAndNothingChangedSince)
{
    const QString name = heicName();
    const auto put = [](const char* bytes) {
        return [bytes](ThumbnailStore& s) { s.put(bytes, ThumbnailStore::heic(), kItem, false); };
    };
    const auto remove = [](ThumbnailStore& s) { s.removeCached(kItem); };
    const auto nothing = [](ThumbnailStore&) {};
    const SaveCase cases[] = {
        { "stored once", put("one"), nothing, true, {}, {} },
        { "stored again during the save", put("one"), put("two"), true, { { name, "two" } }, {} },
        { "stored, same bytes again during the save", put("one"), put("one"), true, { { name, "one" } }, {} },
        { "a failed save", put("one"), nothing, false, { { name, "one" } }, {} },
        { "removed",
            [&](ThumbnailStore& s) {
                put("one")(s);
                remove(s);
            },
            nothing, true, {}, {} },
        { "removed, stored again during the save",
            [&](ThumbnailStore& s) {
                put("one")(s);
                remove(s);
            },
            put("two"), true, { { name, "two" } }, {} },
        { "stored during the save, removed again", nothing,
            [&](ThumbnailStore& s) {
                put("two")(s);
                remove(s);
            },
            true, {}, { name } },
        // The store holds the name again without a new picture (its folder
        // handed over whole): nothing is left to write, so nothing stays.
        { "removed, held again unchanged during the save",
            [&](ThumbnailStore& s) {
                put("one")(s);
                remove(s);
            },
            [&](ThumbnailStore& s) { s.children.insert(name, "one"); }, true, {}, {} },
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailStore store;
        c.before(store);
        const SaveSnapshot snapshot = CatalogThumbnails::snapshot(store);
        c.during(store);
        if (c.succeeded)
            CatalogThumbnails::markSaved(store, snapshot);
        QHash<QString, QByteArray> unsaved;
        for (auto it = store.unsaved.cbegin(); it != store.unsaved.cend(); ++it)
            unsaved.insert(it.key(), it->data);
        EXPECT_EQ(unsaved, c.unsaved);
        EXPECT_EQ(store.unsavedDeletes, c.deletes);
        // The next save writes what stayed.
        const SaveSnapshot next = CatalogThumbnails::snapshot(store);
        EXPECT_EQ(next.writes.keys(), c.unsaved.keys());
        EXPECT_EQ(next.deletes, c.deletes);
    }
}

// A package's picture kept for undo when its item is taken out is read off the
// main thread; while a save sees that read under way it leaves the file, and a
// new package takes the file along, so that undo calls the removal off
// instead of reading. Once a save has seen the read done, the file goes and
// undo has the bytes read. The read is held by its own gate.
struct KeptCase {
    const char* name;
    bool readDone; // when the save and the undo come
    enum class Save { none, inPlace, newPackage } save;
    bool calledOff; // undo finds the file still in the package
};

TEST(CatalogThumbnailsTest, APictureKeptForUndoLeavesItsFileInThePackageUntilItsReadIsDone)
{
    const QString name = ThumbnailStore::fileName(kItem, ThumbnailStore::jpg());
    using Save = KeptCase::Save;
    const KeptCase cases[] = {
        { "undo while the read is under way", false, Save::none, true },
        { "undo once the read is done", true, Save::none, true },
        { "a save in place while the read is under way", false, Save::inPlace, true },
        { "a save in place once the read is done", true, Save::inPlace, false },
        { "a new package while the read is under way", false, Save::newPackage, true },
        { "a new package once the read is done", true, Save::newPackage, false },
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailStore store;
        store.onDisk.insert(name);
        auto gate = std::make_shared<std::binary_semaphore>(0);
        auto reads = std::make_shared<std::atomic<int>>(0);
        store.packageReader = [gate, reads](const QString&) -> ThumbnailStore::Fetch {
            return [gate, reads] {
                gate->acquire();
                ++*reads;
                return std::optional<QByteArray>("the picture");
            };
        };
        const std::optional<ThumbnailStore::Entry> kept = store.keep(kItem);
        ASSERT_TRUE(kept && kept->inPackage);
        EXPECT_TRUE(kept->data.isEmpty());
        store.startKeptReads();
        store.removeCached(kItem);
        ASSERT_TRUE(store.unsavedDeletes.contains(name));
        if (c.readDone) {
            gate->release();
            ASSERT_TRUE(test::waitUntil([&] { return kept->inPackage->done(); }));
            EXPECT_EQ(kept->inPackage->bytes(), QByteArray("the picture"));
        } else {
            EXPECT_FALSE(kept->inPackage->done());
            EXPECT_EQ(kept->inPackage->bytes(), std::nullopt);
        }

        if (c.save != Save::none) {
            const SaveSnapshot snapshot = CatalogThumbnails::snapshot(store);
            EXPECT_EQ(snapshot.deletes.contains(name), c.readDone);
            // A read that ends while the save runs changes nothing of it.
            if (!c.readDone && c.save == Save::newPackage) {
                gate->release();
                ASSERT_TRUE(test::waitUntil([&] { return kept->inPackage->done(); }));
            }
            if (c.save == Save::newPackage) {
                EXPECT_EQ(bool(CatalogThumbnails::folderForSave(store, nullptr).child(name)), !c.readDone);
            }
            CatalogThumbnails::markSaved(store, snapshot);
        }
        // Whatever the package holds still to be removed is taken to a new one,
        // whichever items it keeps.
        const QSet<QString> noItems;
        EXPECT_EQ(bool(CatalogThumbnails::folderForSave(store, &noItems).child(name)), c.calledOff);

        EXPECT_EQ(store.callOffRemoval(kItem, *kept), c.calledOff);
        if (c.calledOff) {
            EXPECT_TRUE(store.onDisk.contains(name));
            EXPECT_TRUE(store.unsavedDeletes.isEmpty());
            EXPECT_TRUE(store.unsaved.isEmpty());
            // Called off once: a second undo of the same removal finds nothing to call off.
            EXPECT_FALSE(store.callOffRemoval(kItem, *kept));
        } else {
            EXPECT_TRUE(store.unsavedDeletes.isEmpty());
            EXPECT_FALSE(store.onDisk.contains(name));
        }
        if (!kept->inPackage->done())
            gate->release();
        ASSERT_TRUE(test::waitUntil([&] { return kept->inPackage->done(); }));
        EXPECT_EQ(reads->load(), 1);
    }
}

// Once undo lets go of a kept picture, nothing else holds it or the bytes it
// read, and the next save removes its file.
TEST(CatalogThumbnailsTest, APictureUndoNoLongerKeepsIsHeldByNothingElse)
{
    const QString name = ThumbnailStore::fileName(kItem, ThumbnailStore::jpg());
    ThumbnailStore store;
    store.onDisk.insert(name);
    store.packageReader = [](const QString&) -> ThumbnailStore::Fetch {
        return [] { return std::optional<QByteArray>(QByteArray(4096, 'p')); };
    };
    std::optional<ThumbnailStore::Entry> kept = store.keep(kItem);
    ASSERT_TRUE(kept && kept->inPackage);
    store.startKeptReads();
    store.removeCached(kItem);
    ASSERT_TRUE(test::waitUntil([&] { return kept->inPackage->done(); }));
    const std::weak_ptr<PackagePictureRead> watched = kept->inPackage;
    // The pool's task lets go of the read once it has run.
    ASSERT_TRUE(test::waitUntil([&] { return watched.use_count() == 1; }));
    kept.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(CatalogThumbnails::snapshot(store).deletes.contains(name));
}

} // namespace
} // namespace vt
