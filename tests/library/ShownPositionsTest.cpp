#include "library/ShownPositions.h"

#include "library/ImageLibrary.h"
#include "library/LabelColor.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageLibrary::Items makeItems(qsizetype count)
{
    ImageLibrary::Items items;
    for (qsizetype i = 0; i < count; ++i)
        items.append(
            ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/%1.jpg").arg(i), QStringLiteral("jpg")));
    return items;
}

TEST(ShownPositionsTest, TheLibrarysOwnListIsAnsweredByItsIndexAndAnyOtherByAnIndexOfItsOwn)
{
    ImageLibrary library;
    library.assets.set(makeItems(500));
    const ImageLibrary::Items all = library.assets.get();
    ShownPositions positions(library);

    // All of the library's items, as a view shows them without a filter.
    positions.listChanged();
    for (const qsizetype at : { qsizetype(0), qsizetype(137), qsizetype(499) })
        EXPECT_EQ(positions.positionOf(all, all.at(at).id()), at);
    EXPECT_FALSE(positions.positionOf(all, QUuid::createUuid()));
    EXPECT_EQ(positions.ownBuilds(), 0);

    // A filtered list: one index of its own, made when first asked.
    const ImageLibrary::Items some = all.mid(100, 50);
    positions.listChanged();
    EXPECT_EQ(positions.ownBuilds(), 0);
    EXPECT_EQ(positions.positionOf(some, all.at(120).id()), 20);
    EXPECT_FALSE(positions.positionOf(some, all.at(0).id()));
    EXPECT_EQ(positions.positionOf(some, all.at(149).id()), 49);
    EXPECT_EQ(positions.ownBuilds(), 1);

    // One item changed since the view took the library's list: the items
    // stand where the library's stand, and its index still answers.
    positions.listChanged();
    ImageLibrary::Items changed = all;
    changed[3].setLabel(LabelColor::red);
    library.assets.set(changed);
    EXPECT_EQ(positions.positionOf(all, all.at(400).id()), 400);
    EXPECT_EQ(positions.positionOf(all, all.at(3).id()), 3);
    EXPECT_EQ(positions.ownBuilds(), 1);

    // The library's items in another order since the view took its list: the
    // library's index is of no use, and the view's own positions count.
    positions.listChanged();
    library.assets.set(ImageLibrary::Items(all.crbegin(), all.crend()));
    EXPECT_EQ(positions.positionOf(all, all.at(0).id()), 0);
    EXPECT_EQ(positions.ownBuilds(), 2);
    // Given the library's list anew, its index answers again.
    positions.listChanged();
    EXPECT_EQ(positions.positionOf(library.assets.get(), all.at(0).id()), 499);
    EXPECT_EQ(positions.ownBuilds(), 2);
}

} // namespace
} // namespace vt
