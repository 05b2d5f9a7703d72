#include "library/ImageLibrary.h"

#include "filestate/UnreachableFiles.h"
#include "library/LibraryFileState.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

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
    const std::uint64_t revision = library.fileStateRevision();
    EXPECT_EQ(UnreachableFiles::shared().reason(a.path()), QStringLiteral("File not found"));
    // An equal set changes nothing.
    library.missingIDs.set({ a.id() });
    EXPECT_EQ(library.fileStateRevision(), revision);

    // Cloud-only and changed files stay usable.
    library.fileNotes.set({ { b.id(), FileNote::changed() } });
    EXPECT_EQ(library.fileStateRevision(), revision + 1);
    EXPECT_FALSE(UnreachableFiles::shared().reason(b.path()));

    // While a check applies its result the map waits for the check.
    library.applyingCheck = true;
    library.changedIDs.set({ b.id() });
    EXPECT_FALSE(UnreachableFiles::shared().reason(b.path()));
    library.applyingCheck = false;

    // An empty map forgets the catalog.
    library.missingIDs.set({});
    library.changedIDs.set({});
    EXPECT_FALSE(UnreachableFiles::shared().reason(a.path()));
}

TEST(LibraryFileStatusTest, AMessageAboutItemsGoesOnceAllOfThemAreUsable)
{
    ImageLibrary library;
    const ImageAsset a = at(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = at(QStringLiteral("/p/b.jpg"));
    library.assets.set({ a, b });
    library.missingIDs.set({ a.id(), b.id() });
    library.flashStatus(QStringLiteral("Two files are missing"), ImageLibrary::IDSet { a.id(), b.id() });
    library.missingIDs.set({ b.id() });
    EXPECT_TRUE(library.transientStatus->has_value());
    library.missingIDs.set({});
    EXPECT_FALSE(library.transientStatus->has_value());
}

TEST(LibraryFileStatusTest, ItemsOfADriveAndLettingGoOfIt)
{
    ImageLibrary library;
    const ImageAsset card = at(QStringLiteral("/media/u/Cards/a.mov"));
    const ImageAsset other = at(QStringLiteral("/media/u/Cards 2/a.mov"));
    const ImageAsset noted = at(QStringLiteral("/elsewhere/b.jpg"));
    library.assets.set({ card, other, noted });
    library.fileNotes.set({ { noted.id(), FileNote::offline(QStringLiteral("Cards")) } });
    EXPECT_EQ(LibraryFileState::itemIDs(library, QStringLiteral("/media/u/Cards"), QStringLiteral("Cards")),
        (ImageLibrary::IDSet { card.id(), noted.id() }));
    EXPECT_EQ(LibraryFileState::itemIDs(library, QString(), QStringLiteral("Cards")),
        ImageLibrary::IDSet { noted.id() });

    QStringList roots;
    const NotificationCenter::Token observer = NotificationCenter::shared().observe(
        QString::fromLatin1(ImageLibrary::driveStoppedAnswering), nullptr,
        [&](const Notification& n) { roots << n.userInfo.value(QStringLiteral("root")).toString(); });
    library.gridPlayingID.set(other.id());
    LibraryFileState::releaseFiles(library, QStringLiteral("/media/u/Cards"));
    EXPECT_EQ(library.gridPlayingID.get(), other.id());
    library.gridPlayingID.set(card.id());
    LibraryFileState::releaseFiles(library, QStringLiteral("/media/u/Cards"));
    EXPECT_FALSE(library.gridPlayingID.get());
    EXPECT_EQ(roots, (QStringList { QStringLiteral("/media/u/Cards"), QStringLiteral("/media/u/Cards") }));
    NotificationCenter::shared().removeObserver(observer);
}

} // namespace
} // namespace vt
