/*
 * Checks which items are counted as belonging to a drive. An item can match in three ways: its
 * path lies at or under the drive's root, its note says it is offline on a drive of that name, or
 * its recorded volume is the drive's. The cases run one fixed set of items and notes against
 * different drives, leaving parts of the drive empty to test each way by itself.
 */
#include "library/DriveItems.h"

#include "filestate/FileNote.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Sets an identity only when a volume is given. The file number is the same for all, so the volume
// is what tells two identities apart.
ImageAsset at(const QString& path, const QString& volumeID = QString())
{
    ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    if (!volumeID.isEmpty())
        item.setIdentity(FileIdentity(volumeID, 7));
    return item;
}

TEST(DriveItemsTest, TheItemsOfADriveByPathNameAndVolume)
{
    const ImageAsset under = at(QStringLiteral("/media/u/Cards/DCIM/a.jpg"));
    const ImageAsset root = at(QStringLiteral("/media/u/Cards"));
    // Comes to /media/u/Cards/b.jpg once the ".." and the double slash are resolved, so paths have
    // to be cleaned before they are compared.
    const ImageAsset uncleanPath = at(QStringLiteral("/media/u/Other/../Cards//b.jpg"));
    // Begins with the same characters as the root but is another folder. A plain prefix test
    // without the separator would wrongly include it.
    const ImageAsset sameStart = at(QStringLiteral("/media/u/Cards 2/a.jpg"));
    const ImageAsset notedOffline = at(QStringLiteral("/elsewhere/c.jpg"));
    const ImageAsset notedOtherDrive = at(QStringLiteral("/elsewhere/d.jpg"));
    const ImageAsset notedInTrash = at(QStringLiteral("/elsewhere/e.jpg"));
    const ImageAsset recorded = at(QStringLiteral("/media/u/OldName/f.jpg"), QStringLiteral("vol-1"));
    const ImageAsset recordedElsewhere = at(QStringLiteral("/media/u/OldName/g.jpg"), QStringLiteral("vol-2"));
    const QList<ImageAsset> items { under, root, uncleanPath, sameStart, notedOffline, notedOtherDrive,
        notedInTrash, recorded, recordedElsewhere };
    const QHash<QUuid, FileNote> notes {
        { notedOffline.id(), FileNote::offline(QStringLiteral("Cards")) },
        { notedOtherDrive.id(), FileNote::offline(QStringLiteral("Cards 2")) },
        { notedInTrash.id(), FileNote::inTrash() },
    };
    const struct {
        const char* name;
        DriveItems::Drive drive;
        QSet<QUuid> found;
    } cases[] = {
        { "by path and name",
            { QStringLiteral("/media/u/Cards"), QStringLiteral("Cards"), QString() },
            { under.id(), root.id(), uncleanPath.id(), notedOffline.id() } },
        { "a root given with its slash",
            { QStringLiteral("/media/u/Cards/"), QStringLiteral("Nothing"), QString() },
            { under.id(), uncleanPath.id() } },
        { "by name alone", { QString(), QStringLiteral("Cards"), QString() }, { notedOffline.id() } },
        { "and by the volume recorded",
            { QStringLiteral("/media/u/Cards"), QStringLiteral("Cards"), QStringLiteral("vol-1") },
            { under.id(), root.id(), uncleanPath.id(), notedOffline.id(), recorded.id() } },
        { "a drive with nothing", { QStringLiteral("/media/u/Empty"), QStringLiteral("Empty"), QString() }, {} },
    };
    // The results are sets, so the order of the items plays no part, and an item matching in
    // several ways is found once.
    for (const auto& c : cases)
        EXPECT_EQ(DriveItems::find(items, notes, c.drive), c.found) << c.name;
}

} // namespace
} // namespace vt
