#include "library/ShownPositions.h"

#include "library/ImageLibrary.h"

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

    // The library's items changed since the view took its list: the view's
    // list is no longer the library's, and its own positions count.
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
