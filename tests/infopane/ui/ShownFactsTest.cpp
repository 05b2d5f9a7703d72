#include "infopane/ui/ShownFacts.h"

#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageAsset item(const QString& name)
{
    return ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name));
}

// The facts are read again exactly when the items or what else they read
// change: the same items in the same states give the list kept (not one read
// anew), other items or states one read anew.
TEST(ShownFactsTest, FactsAreReadAgainOnlyWhenWhatTheyReadChanges)
{
    ImageLibrary library;
    ShownFacts facts;
    const QList<ImageAsset> items { item("a.jpg"), item("b.jpg"), item("c.bmp") };
    const QStringList first = facts.openable(library, items).paths;
    EXPECT_EQ(first, QStringList({ "/photos/a.jpg", "/photos/b.jpg", "/photos/c.bmp" }));
    ASSERT_TRUE(facts.openable(library, items).key);
    EXPECT_EQ(facts.openable(library, items).key->exts, QStringList({ "bmp", "jpg" }));
    EXPECT_TRUE(facts.openable(library, QList<ImageAsset>(items)).paths.isSharedWith(first));
    EXPECT_TRUE(facts.catalogOnlyNote(library, items).has_value());

    // A state the facts do not read keeps them.
    library.editedRatings.set({ { items[0].id(), 4 } });
    EXPECT_TRUE(facts.openable(library, items).paths.isSharedWith(first));

    library.missingIDs.set({ items[1].id() });
    EXPECT_EQ(facts.openable(library, items).paths, QStringList({ "/photos/a.jpg", "/photos/c.bmp" }));
    const QList<ImageAsset> moved { items[0], item("d.jpg") };
    EXPECT_EQ(facts.openable(library, moved).paths, QStringList({ "/photos/a.jpg", "/photos/d.jpg" }));
    EXPECT_EQ(facts.openable(library, moved).key->exts, QStringList({ "jpg" }));

    const QList<ImageAsset> jpegs { items[0] };
    EXPECT_FALSE(facts.catalogOnlyNote(library, jpegs).has_value());
    library.cantShowIDs.set({ items[0].id() });
    EXPECT_TRUE(facts.catalogOnlyNote(library, jpegs).has_value());
    library.cantShowIDs.set({});
    EXPECT_FALSE(facts.catalogOnlyNote(library, jpegs).has_value());
    EXPECT_EQ(facts.openable(library, jpegs).paths, QStringList({ "/photos/a.jpg" }));
    library.fileNotes.set({ { items[0].id(), FileNote::inTrash() } });
    EXPECT_EQ(facts.openable(library, jpegs).paths, QStringList());
}

} // namespace
} // namespace vt
