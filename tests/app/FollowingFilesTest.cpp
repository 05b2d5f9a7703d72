#include "CatalogRoad.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "catalog/FolderWatching.h"
#include "filecheck/FileCheckRun.h"
#include "filestate/FileNote.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/PhotoFingerprint.h"
#include "filestate/UnreachableFiles.h"
#include "library/ImageLibrary.h"
#include "platform/FileIdentity.h"
#include "support/DriveImage.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileRechecks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <iostream>

namespace vt {
namespace {

using test::catalogued;
using test::inodeOf;
using test::makePhoto;
using test::openHere;

class FollowingFilesTest : public test::CatalogRoad { };

// Cameras reuse names: a photo deleted and a new one saved under its name,
// which ext4 gives the freed number, is another file. A photo another program
// saved anew (a new file renamed over it) is the same photo, and once the
// check has said so its item follows the new file's rename.
TEST_F(FollowingFilesTest, ANewPhotoUnderAnOldNameIsReplacedAndAPhotoSavedAnewIsFollowed)
{
    const test::Ext4Folder drive(test::Ext4Folder::Births::kept, test::Ext4Folder::Drive::ownOnly);
    if (!drive.unavailable().isEmpty())
        GTEST_SKIP() << drive.unavailable().toStdString();
    const QString trip = QDir(drive.path()).canonicalPath();
    makePhoto(trip + QStringLiteral("/a.jpg"), Qt::red, "2024:05:01 10:00:00");
    makePhoto(trip + QStringLiteral("/b.jpg"), Qt::green, "2024:05:01 10:05:00");
    makePhoto(home.file(QStringLiteral("other.jpg")), Qt::blue, "2025:08:09 16:30:00");
    const ImageAsset a = catalogued(trip + QStringLiteral("/a.jpg"));
    const ImageAsset b = catalogued(trip + QStringLiteral("/b.jpg"));
    open({ a, b }, trip);
    ASSERT_TRUE(library().changedIDs->isEmpty());
    ASSERT_TRUE(library().fileNotes->isEmpty());

    // rm a.jpg; cp other.jpg a.jpg, until the new file has the old number. A
    // copy given a lower free number is kept outside the folder, so that the
    // next copy gets the next number.
    const QByteArray other = home.read(QStringLiteral("other.jpg"));
    bool reused = false;
    // The application reads a changed file: its number is freed once it is done.
    ASSERT_TRUE(test::waitUntil([&] { return settled() && !openHere(a.path()); }));
    ASSERT_TRUE(QFile::remove(a.path()));
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        QFile copy(a.path());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(other) == other.size());
        copy.close();
        reused = inodeOf(a.path()) == a.identity()->fileID;
        if (!reused) {
            ASSERT_TRUE(QFile::rename(a.path(), trip + QStringLiteral("/../held-%1").arg(attempt)));
        }
    }
    ASSERT_TRUE(reused) << "ext4 never gave the number again";
    ASSERT_TRUE(test::waitUntil([&] { return library().changedIDs->contains(a.id()) && settled(); }));
    EXPECT_FALSE(library().fileNotes->contains(a.id()));
    EXPECT_EQ(UnreachableFiles::shared().reason(a.path()),
        QStringLiteral("A different file is now at this location"));
    EXPECT_EQ(item(a)->identity(), a.identity());

    // Saved anew by another program, then renamed.
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                  { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Artist=x"),
                      b.path() }),
        0);
    ASSERT_NE(inodeOf(b.path()), b.identity()->fileID);
    ASSERT_TRUE(test::waitUntil([&] {
        return library().fileNotes->contains(b.id())
            && library().fileNotes->value(b.id()) == FileNote::changed() && settled();
    }));
    EXPECT_FALSE(library().changedIDs->contains(b.id()));
    EXPECT_EQ(item(b)->identity(), FileIdentity::of(b.path()));
    const QString renamed = trip + QStringLiteral("/b-renamed.jpg");
    ASSERT_TRUE(QFile::rename(b.path(), renamed));
    ASSERT_TRUE(test::waitUntil([&] { return item(b)->path() == renamed && settled(); }));
    EXPECT_FALSE(library().missingIDs->contains(b.id()));
}

// Without a /dev/disk/by-uuid link a reader's cards share its device number:
// the next card, with other photos under the same names, is another drive,
// and the first card's items are offline, never taken for its photos.
TEST_F(FollowingFilesTest, ASecondCardInTheSameReaderIsNeverTakenForTheFirst)
{
    using Kind = test::DriveImage::Kind;
    const struct {
        const char* name;
        Kind kind;
        const char* first;
        const char* second;
    } cases[] = {
        // ext4 cards get UUIDs of this run: a suite run beside another on the
        // same machine mounts its own cards at the same time.
        { "ext4", Kind::ext4, nullptr, nullptr },
        { "vfat", Kind::vfat, "C0C0C001", "D0D0D001" },
    };
    int mounted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (const QString why = test::DriveImage::cannotMount(c.kind); !why.isEmpty()) {
            std::cout << c.name << " left out: " << why.toStdString() << '\n';
            continue;
        }
        ++mounted;
        const QString first = home.file(QLatin1String(c.name) + QStringLiteral("-c.img"));
        const QString second = home.file(QLatin1String(c.name) + QStringLiteral("-d.img"));
        const auto id = [](const char* given) {
            return given ? QString::fromLatin1(given) : QUuid::createUuid().toString(QUuid::WithoutBraces);
        };
        ASSERT_EQ(test::DriveImage::make(first, c.kind, id(c.first)).toStdString(), std::string());
        ASSERT_EQ(test::DriveImage::make(second, c.kind, id(c.second)).toStdString(), std::string());
        test::DriveImage reader(first);
        ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
        const QString point
            = QDir(home.path()).canonicalPath() + QStringLiteral("/Card") + QLatin1String(c.name);
        ASSERT_TRUE(QDir().mkpath(point));
        ASSERT_EQ(reader.mount(point).toStdString(), std::string());
        ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/DCIM")));
        const QString photo = point + QStringLiteral("/DCIM/IMG_0001.JPG");
        makePhoto(photo, Qt::red, "2024:05:01 10:00:00");
        const ImageAsset onCard = catalogued(photo);
        open({ onCard }, point + QStringLiteral("/DCIM"));
        EXPECT_FALSE(library().fileNotes->contains(onCard.id()));

        // The card goes, the next one comes into the same reader.
        ASSERT_EQ(reader.unmount().toStdString(), std::string());
        ASSERT_EQ(reader.replaceWith(second).toStdString(), std::string());
        ASSERT_EQ(reader.mount(point).toStdString(), std::string());
        ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/DCIM")));
        makePhoto(photo, Qt::blue, "2025:08:09 16:30:00");
        library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
        ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
        ASSERT_TRUE(test::waitUntil([&] {
            return library().fileNotes->value(onCard.id()).kind == FileNote::Kind::offline && settled();
        }));
        EXPECT_FALSE(library().changedIDs->contains(onCard.id()));
        EXPECT_EQ(item(onCard)->path(), photo);
        EXPECT_TRUE(UnreachableFiles::shared().reason(photo).value_or(QString()).startsWith(
            QStringLiteral("Drive not connected")));
        window.reset();
        catalog.reset();
    }
    if (mounted == 0)
        GTEST_SKIP() << "no drive image can be mounted here";
}

// A drive taken away and mounted again at another mount point is followed
// there at once, without the window losing and taking the focus: its items
// are known by the drive's identity, and an item whose file went meanwhile is
// not found, not on a drive that is not connected.
TEST_F(FollowingFilesTest, ADriveMountedAgainElsewhereIsFollowedWhileTheWindowKeepsFocus)
{
    if (const QString why = test::DriveImage::cannotMount(test::DriveImage::Kind::ext4); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString image = home.file(QStringLiteral("photos.img"));
    ASSERT_TRUE(test::DriveImage::make(
        image, test::DriveImage::Kind::ext4, QUuid::createUuid().toString(QUuid::WithoutBraces))
                    .isEmpty());
    test::DriveImage drive(image);
    ASSERT_TRUE(drive.unavailable().isEmpty()) << drive.unavailable().toStdString();
    const QString media = QDir(home.path()).canonicalPath() + QStringLiteral("/media");
    const QString before = media + QStringLiteral("/Photos");
    const QString after = media + QStringLiteral("/Photos1");
    ASSERT_TRUE(QDir().mkpath(before) && QDir().mkpath(after));
    ASSERT_EQ(drive.mount(before).toStdString(), std::string());
    makePhoto(before + QStringLiteral("/kept.jpg"), Qt::red, "2024:05:01 10:00:00");
    makePhoto(before + QStringLiteral("/gone.jpg"), Qt::green, "2024:05:01 10:05:00");
    const ImageAsset kept = catalogued(before + QStringLiteral("/kept.jpg"));
    const ImageAsset gone = catalogued(before + QStringLiteral("/gone.jpg"));

    // Taken away before the catalog opens; one photo deleted on another computer.
    ASSERT_EQ(drive.unmount().toStdString(), std::string());
    const QString removed = drive.removeFile(QStringLiteral("gone.jpg"));
    ASSERT_TRUE(removed.isEmpty()) << removed.toStdString();
    open({ kept, gone }, before);
    for (const ImageAsset& away : { kept, gone })
        ASSERT_EQ(library().fileNotes->value(away.id()).kind, FileNote::Kind::offline);
    const int runs = checks().runsStarted();
    const int walks = FileNumberIndex::shared().walks();

    ASSERT_EQ(drive.mount(after).toStdString(), std::string());
    ASSERT_TRUE(test::waitUntil([&] {
        return item(kept)->path() == after + QStringLiteral("/kept.jpg")
            && library().missingIDs->contains(gone.id()) && settled();
    }));
    EXPECT_GT(checks().runsStarted(), runs);
    // The old mount point is no usual mount folder, so both files are looked
    // for by number: one walk of the drive answers for both.
    EXPECT_EQ(FileNumberIndex::shared().walks() - walks, 1);
    EXPECT_FALSE(library().fileNotes->contains(kept.id()));
    EXPECT_FALSE(library().fileNotes->contains(gone.id()));
    EXPECT_EQ(UnreachableFiles::shared().reason(gone.path()), QStringLiteral("File not found"));
}

} // namespace
} // namespace vt
