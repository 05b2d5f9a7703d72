#include "catalog/CatalogThumbnails.h"

#include <QUuid>

#include <functional>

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

} // namespace
} // namespace vt
