#include "filecheck/FileCheckRun.h"

#include "catalog/FolderWatching.h"
#include "filecheck/OutsideNotice.h"
#include "fileops/DiskUndo.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashWork.h"
#include "filestate/FileStateCheck.h"
#include "filestate/OwnFileChanges.h"
#include "filestate/UnreachableFiles.h"
#include "library/ImageLibrary.h"
#include "platform/NotificationCenter.h"
#include "support/DesktopTrash.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Mode = NetworkCheckRule::Mode;

// Runs a system tool to its end: none when it succeeded, else what it said.
std::optional<QString> tool(const QString& program, const QStringList& arguments, QString* out = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return program + QStringLiteral(": ") + process.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (out)
        *out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return std::nullopt;
}

ImageAsset catalogued(const QString& path)
{
    ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    item.setIdentity(FileIdentity::of(path));
    item.setFileStamp(FileStamp::of(path));
    return item;
}

// The system's look at the files, but a file is never found by its number: a
// move is followed from what the watcher saw or not at all.
FileCheckRun::Seams withoutSearches()
{
    FileCheckRun::Seams seams;
    seams.disk.classify
        = [](const QString& path, const std::optional<FileIdentity>& identity, const VolumeTable& volumes,
              bool following, const std::optional<FileStamp>& stamp, CheckedFolders& folders) {
              FileStateCheck::Disk disk = FileStateCheck::Disk::system();
              disk.pathFromFileNumber = [](const QString&, quint64) { return std::optional<QString>(); };
              return FileStateCheck::classify(path, identity, volumes, following,
                  ImageLibrary::supportedExtensions(), stamp, disk, &folders);
          };
    return seams;
}

// A catalog's check run and watching as its work wires them, over real files.
struct OnDisk {
    ImageLibrary library;
    FolderWatching watching;
    FileCheckRun run;

    explicit OnDisk(FileCheckRun::Seams runSeams = {})
        : watching(library, seams())
        , run(library, std::move(runSeams))
    {
        run.foldersFound = [this](const QStringList& folders) { watching.applyWatchFolders(folders); };
    }
    ~OnDisk() { watching.stop(); }

    static FolderWatching::Seams seams()
    {
        FolderWatching::Seams s;
        s.latency = 0.3;
        return s;
    }
    const ImageAsset* item(const ImageAsset& was) const { return library.item(was.id()); }
};

TEST(FileCheckOnDiskTest, FilesRenamedMovedTrashedAndReplacedByAnotherProgramAreFollowed)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    // The user's Trash on the same drive, as a file manager would use it.
    test::ScopedEnv dataHome("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    const QString trash = root + QStringLiteral("/data/Trash");
    ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")));
    ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/photos/other")));
    for (const char* name : { "rename.jpg", "move.jpg", "trash.jpg", "replace.jpg", "edit.jpg", "keep.jpg" })
        ASSERT_TRUE(
            folder.write(QStringLiteral("photos/") + QLatin1String(name), QByteArray("bytes of ") + name));
    const QString photos = root + QStringLiteral("/photos/");
    // Recorded a while ago, as an opened catalog has them.
    const ImageAsset renamed = catalogued(photos + QStringLiteral("rename.jpg"));
    const ImageAsset moved = catalogued(photos + QStringLiteral("move.jpg"));
    const ImageAsset trashed = catalogued(photos + QStringLiteral("trash.jpg"));
    const ImageAsset replaced = catalogued(photos + QStringLiteral("replace.jpg"));
    ImageAsset edited = catalogued(photos + QStringLiteral("edit.jpg"));
    edited.setFileStamp(FileStamp { edited.fileStamp()->modified - 60, edited.fileStamp()->size });
    const ImageAsset kept = catalogued(photos + QStringLiteral("keep.jpg"));

    OnDisk disk;
    disk.library.setAccessRoots({ AccessRoot { {}, root + QStringLiteral("/photos") } });
    disk.library.assets.set({ renamed, moved, trashed, replaced, edited, kept });
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.watching.watched() == QStringList { root + "/photos" }; }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    EXPECT_EQ(disk.library.fileNotes->value(edited.id()), FileNote::changed());
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());

    // What other programs do, all at once.
    ASSERT_TRUE(QFile::rename(renamed.path(), photos + QStringLiteral("renamed.jpg")));
    ASSERT_TRUE(QFile::rename(moved.path(), photos + QStringLiteral("other/move.jpg")));
    ASSERT_TRUE(QFile::rename(trashed.path(), trash + QStringLiteral("/files/trash.jpg")));
    ASSERT_TRUE(folder.write(QStringLiteral("data/Trash/info/trash.jpg.trashinfo"),
        "[Trash Info]\nPath=" + trashed.path().toUtf8() + "\nDeletionDate=2025-01-01T10:00:00\n"));
    ASSERT_TRUE(folder.write(QStringLiteral("photos/.replace.jpg.new"), "an other picture altogether"));
    // Saved the way many programs save: a new file put in place of the old.
    ASSERT_EQ(::rename(QFile::encodeName(photos + QStringLiteral(".replace.jpg.new")).constData(),
                  QFile::encodeName(replaced.path()).constData()),
        0);

    ASSERT_TRUE(test::waitUntil([&] {
        return disk.item(renamed)->path() == photos + QStringLiteral("renamed.jpg")
            && disk.item(moved)->path() == photos + QStringLiteral("other/move.jpg")
            && disk.library.fileNotes->value(trashed.id()) == FileNote::inTrash()
            && disk.library.changedIDs->contains(replaced.id()) && !disk.run.running();
    }, std::chrono::minutes(5))); // the search by number may walk this machine's whole drive
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_FALSE(disk.library.fileNotes->contains(kept.id()));
    EXPECT_EQ(UnreachableFiles::shared().reason(trashed.path()), QStringLiteral("In the Trash"));
    EXPECT_EQ(UnreachableFiles::shared().reason(replaced.path()),
        QStringLiteral("A different file is now at this location"));

    // Deleted for good: missing.
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("keep.jpg")));
    ASSERT_TRUE(test::waitUntil([&] { return disk.library.missingIDs->contains(kept.id()); }));
}

// Renames within the watched folders are followed from what the watcher saw,
// with no search by file number and no other reason to look; a move out of
// them is judged by the check alone.
TEST(FileCheckOnDiskTest, RenamesSeenByTheWatcherAreFollowedWithoutASearch)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    const QString photos = root + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(photos + QStringLiteral("/trip")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
    for (const char* name : { "a.jpg", "out.jpg", "trip/1.jpg", "trip/2.jpg", "trip/3.jpg" })
        ASSERT_TRUE(
            folder.write(QStringLiteral("photos/") + QLatin1String(name), QByteArray("bytes of ") + name));
    const ImageAsset a = catalogued(photos + QStringLiteral("/a.jpg"));
    const ImageAsset out = catalogued(photos + QStringLiteral("/out.jpg"));
    QList<ImageAsset> trip;
    for (const char* name : { "1.jpg", "2.jpg", "3.jpg" })
        trip << catalogued(photos + QStringLiteral("/trip/") + QLatin1String(name));

    OnDisk disk(withoutSearches());
    disk.library.setAccessRoots({ AccessRoot { {}, photos } });
    disk.library.assets.set(ImageLibrary::Items { a, out } + trip);
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.watching.watched() == QStringList { photos }; }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));

    ASSERT_TRUE(QFile::rename(a.path(), photos + QStringLiteral("/c.jpg")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return disk.item(a)->path() == photos + QStringLiteral("/c.jpg") && !disk.run.running(); }));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_EQ(
        disk.library.transientStatus.get(), QStringLiteral("“a.jpg” renamed to “c.jpg” outside Vantorelle"));

    // Every item under a renamed folder follows it.
    ASSERT_TRUE(QDir(photos).rename(QStringLiteral("trip"), QStringLiteral("journey")));
    const auto followed = [&] {
        return std::all_of(trip.cbegin(), trip.cend(), [&](const ImageAsset& item) {
            return disk.item(item)->path()
                == photos + QStringLiteral("/journey/") + item.path().section(QLatin1Char('/'), -1);
        });
    };
    ASSERT_TRUE(test::waitUntil([&] { return followed() && !disk.run.running(); }));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_EQ(disk.library.transientStatus.get(), QStringLiteral("3 files moved outside Vantorelle"));

    // Moved out of the watched folders: only its going is seen.
    ASSERT_TRUE(QFile::rename(out.path(), root + QStringLiteral("/elsewhere/out.jpg")));
    ASSERT_TRUE(
        test::waitUntil([&] { return disk.library.missingIDs->contains(out.id()) && !disk.run.running(); }));
    EXPECT_EQ(disk.item(out)->path(), out.path());
    EXPECT_EQ(disk.library.missingIDs.get(), ImageLibrary::IDSet { out.id() });
}

// A file added on its own is watched in its folder, for itself alone: its
// rename is followed, another file's rename there is nothing to the catalog.
TEST(FileCheckOnDiskTest, ALooseFileRenamedInItsFolderIsFollowed)
{
    test::TempFolder folder;
    const QString loose = QDir(folder.path()).canonicalPath() + QStringLiteral("/loose");
    ASSERT_TRUE(QDir().mkpath(loose));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/single.jpg"), "a picture"));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/other.jpg"), "not in the catalog"));
    const ImageAsset single = catalogued(loose + QStringLiteral("/single.jpg"));

    OnDisk disk(withoutSearches());
    const QList<AccessRoot> roots { AccessRoot { {}, single.path() } };
    disk.library.setAccessRoots(roots);
    disk.library.assets.set({ single });
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.watching.watched() == QStringList { single.path() }; }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    const int runs = disk.run.runsStarted();

    ASSERT_TRUE(QFile::rename(loose + QStringLiteral("/other.jpg"), loose + QStringLiteral("/other2.jpg")));
    const QString renamed = loose + QStringLiteral("/renamed.jpg");
    ASSERT_TRUE(QFile::rename(single.path(), renamed));
    ASSERT_TRUE(test::waitUntil([&] { return disk.item(single)->path() == renamed && !disk.run.running(); }));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_EQ(disk.library.transientStatus.get(),
        QStringLiteral("“single.jpg” renamed to “renamed.jpg” outside Vantorelle"));
    EXPECT_EQ(disk.run.runsStarted(), runs + 1);
    EXPECT_EQ(disk.library.accessRoots(), roots);
}

TEST(FileCheckOnDiskTest, AFileMovedToAnotherDriveIsFollowedBackOnlyWhenTheSameFileIsBack)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/photos")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/card")));
    // Each file went to the card; what is at its old place now differs by
    // nothing, by its size, or by its time.
    const struct {
        const char* name;
        QByteArray bytesBack;
        double secondsOff;
        bool followed;
    } cases[] = {
        { "same.jpg", "12345", 1.5, true },
        { "bigger.jpg", "123456", 0, false },
        { "later.jpg", "12345", 2.5, false },
    };
    constexpr qint64 kLeft = 1'700'000'000;
    QList<ImageAsset> items;
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(folder.write(QStringLiteral("card/") + name, "12345"));
        items.append(catalogued(root + QStringLiteral("/card/") + name));
        ASSERT_TRUE(folder.write(QStringLiteral("photos/") + name, c.bytesBack));
        const timespec times[2] = { { kLeft, 0 }, { kLeft, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD,
                      QFile::encodeName(root + QStringLiteral("/photos/") + name).constData(), times, 0),
            0);
        ASSERT_TRUE(QFile::remove(root + QStringLiteral("/card/") + name));
    }

    // Gone from the card and found nowhere by its number: missing at once.
    OnDisk disk(withoutSearches());
    disk.library.assets.set(items);
    for (qsizetype i = 0; i < items.size(); ++i)
        disk.library.crossDiskTrails.insert(items[i].id(),
            { root + QStringLiteral("/photos/") + QString::fromLatin1(cases[i].name), 5,
                double(kLeft) + cases[i].secondsOff });
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));

    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString back = root + QStringLiteral("/photos/") + QString::fromLatin1(cases[i].name);
        const ImageAsset* item = disk.item(items[i]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->path(), cases[i].followed ? back : items[i].path());
        EXPECT_EQ(disk.library.missingIDs->contains(item->id()), !cases[i].followed);
        if (cases[i].followed) {
            EXPECT_EQ(item->identity(), FileIdentity::of(back));
            EXPECT_EQ(item->fileStamp(), FileStamp::of(back));
        }
    }
    EXPECT_EQ(disk.library.transientStatus.get(),
        QStringLiteral("“same.jpg” was moved back to where it was; the catalog follows it."));
}

// Answers every question with its first button and keeps what was asked.
struct FirstButton : FilePrompts {
    QStringList asked;
    Answer ask(const Alert& alert) override
    {
        asked << alert.message;
        return { 0, false };
    }
};

// Moved to the Trash in the catalog, then put back by the desktop's Trash:
// each item comes back at its place once the watcher sees its file back, the
// status line says so, and the undo puts back only what is still in the
// Trash, without a word of files it could not recover. A new file under a
// trashed name is not the trashed file.
TEST(FileCheckOnDiskTest, FilesTrashedHereAndPutBackOutsideBringTheirItemsBack)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home")));
    test::ScopedEnv home("HOME", (root + QStringLiteral("/home")).toUtf8());
    test::ScopedEnv dataHome("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    const QString trash = root + QStringLiteral("/data/Trash");
    const QString photos = root + QStringLiteral("/photos/");
    ASSERT_TRUE(QDir().mkpath(photos));
    QList<ImageAsset> items;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
        ASSERT_TRUE(
            folder.write(QStringLiteral("photos/") + QLatin1String(name), QByteArray("bytes of ") + name));
        items << catalogued(photos + QLatin1String(name));
        items.last().setLabel(LabelColor::blue);
    }
    OnDisk disk;
    ImageLibrary& library = disk.library;
    library.setAccessRoots({ AccessRoot { {}, root + QStringLiteral("/photos") } });
    library.assets.set(items);
    library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.watching.watched() == QStringList { root + "/photos" }; }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    const auto order = [&] {
        QStringList names;
        for (const ImageAsset& item : library.assets.get())
            names << item.path().section(QLatin1Char('/'), -1);
        return names;
    };

    auto prompts = std::make_shared<FirstButton>();
    library.selectedIDs.set({ items[0].id(), items[1].id(), items[2].id() });
    TrashAction::perform({ items[0].path(), items[1].path(), items[2].path() }, {}, library, prompts);
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->size() == 1 && !TrashWork::running(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    ASSERT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { items[3].id() });
    // The watcher takes what happens to the trashed paths for the trash's own
    // doing for a few seconds; what comes later is another program's.
    const QSet<QString> trashedPaths { items[0].path(), items[1].path(), items[2].path() };
    ASSERT_TRUE(
        test::waitUntil([&] { return OwnFileChanges::shared().filter(trashedPaths) == trashedPaths; }));

    // Another file under a trashed name brings nothing back.
    int runs = disk.run.runsStarted();
    ASSERT_TRUE(folder.write(QStringLiteral("photos/b.jpg"), "bytes of b.jpg"));
    ASSERT_TRUE(test::waitUntil([&] { return disk.run.runsStarted() > runs && !disk.run.running(); }));
    EXPECT_EQ(order(), QStringList { "d.jpg" });
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("b.jpg")));

    // The desktop's Trash puts "a.jpg" back.
    const std::optional<QString> a = test::DesktopTrash::whereTrashed(items[0].path(), trash);
    ASSERT_TRUE(a);
    ASSERT_FALSE(test::DesktopTrash::restore(*a));
    ASSERT_TRUE(test::waitUntil([&] { return library.item(items[0].id()) && !disk.run.running(); }));
    EXPECT_EQ(order(), (QStringList { "a.jpg", "d.jpg" }));
    EXPECT_EQ(library.item(items[0].id())->label(), LabelColor::blue);
    EXPECT_TRUE(library.missingIDs->isEmpty());
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { items[3].id() });
    EXPECT_EQ(library.transientStatus.get(), QStringLiteral("“a.jpg” put back outside Vantorelle"));
    ASSERT_TRUE(library.undoAction->has_value());
    const auto* rest = library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->items.size(), 2);
    EXPECT_EQ(rest->items[0].asset.id(), items[1].id());
    EXPECT_EQ(rest->items[1].asset.id(), items[2].id());

    // The undo brings the other two back from the Trash and has nothing to report.
    DiskUndo::undo(library, *library.undoAction.get(), std::nullopt, prompts);
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->size() == 4 && !TrashWork::running(); }));
    EXPECT_EQ(order(), (QStringList { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }));
    EXPECT_TRUE(prompts->asked.isEmpty()) << prompts->asked.join(u'\n').toStdString();
    EXPECT_TRUE(QDir(trash + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(QDir(trash + QStringLiteral("/info")).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    EXPECT_TRUE(library.missingIDs->isEmpty());
}

TEST(FileCheckOnDiskTest, AnUnmountedDriveLeavesItsFilesOffline)
{
    const QString point = QStringLiteral("/mnt/vtcheck-%1").arg(::getpid());
    if (!QDir().mkpath(point))
        GTEST_SKIP() << "no mount folder can be made here";
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0) {
        QDir().rmdir(point);
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    }
    const QString path = point + QStringLiteral("/card.jpg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }
    OnDisk disk;
    const ImageAsset onCard = catalogued(path);
    disk.library.assets.set({ onCard });
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    EXPECT_TRUE(disk.library.fileNotes->isEmpty());

    ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    disk.library.checkMissingFiles(ImageLibrary::IDSet { onCard.id() }, Mode::always);
    const bool offline = test::waitUntil(
        [&] { return !disk.run.running() && disk.library.fileNotes->contains(onCard.id()); });
    QDir().rmdir(point);
    ASSERT_TRUE(offline);
    // Offline, never missing and never removed.
    EXPECT_EQ(disk.library.fileNotes->value(onCard.id()),
        FileNote::offline(QStringLiteral("vtcheck-%1").arg(::getpid())));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_TRUE(disk.library.item(onCard.id()));
}

TEST(FileCheckOnDiskTest, ADiskMountedOutsideTheMountFoldersIsOfflineByItsNameWhileUnmounted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a disk image needs root";
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    const QString image = root + QStringLiteral("/drive.img");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(16 * 1024 * 1024));
    }
    if (const auto error
        = tool(QStringLiteral("mkfs.ext4"), { QStringLiteral("-q"), QStringLiteral("-F"), image }))
        GTEST_SKIP() << "no ext4 file system can be made here: " << error->toStdString();
    // One loop device throughout, so that the drive comes back as the same device.
    QString device;
    if (const auto error = tool(QStringLiteral("losetup"),
            { QStringLiteral("--find"), QStringLiteral("--show"), image }, &device))
        GTEST_SKIP() << "no loop device to be had here: " << error->toStdString();
    struct Detach {
        QString device;
        ~Detach() { tool(QStringLiteral("losetup"), { QStringLiteral("-d"), device }); }
    } detach { device };
    // A folder of the start-up disk, far from /media, /run/media and /mnt.
    const QString point = root + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(point));
    const QByteArray pointBytes = QFile::encodeName(point);
    const auto mount = [&] {
        return ::mount(QFile::encodeName(device).constData(), pointBytes.constData(), "ext4", 0, nullptr)
            == 0;
    };
    if (!mount())
        GTEST_SKIP() << "mounting the image is not permitted here: " << std::strerror(errno);
    struct Unmount {
        const QByteArray& point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount { pointBytes };

    ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/2024")));
    QList<ImageAsset> items;
    for (const char* name : { "2024/a.jpg", "2024/b.jpg" }) {
        QFile file(point + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        file.close();
        items << catalogued(file.fileName());
    }
    OnDisk disk;
    QStringList statuses;
    const Subscription statusLog
        = disk.library.transientStatus.subscribe([&](const std::optional<QString>& text) {
              if (text)
                  statuses << *text;
          });
    int outsideNotices = 0;
    const NotificationCenter::Token observer
        = NotificationCenter::shared().observe(QString::fromLatin1(FileCheckRun::outsideChangesName),
            &disk.library, [&](const Notification&) { ++outsideNotices; });
    disk.library.assets.set(items);
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    EXPECT_TRUE(disk.library.fileNotes->isEmpty());
    EXPECT_EQ(FileStateCheck::volumesRoot(items[0].path()), point);

    ASSERT_EQ(::umount(pointBytes.constData()), 0) << std::strerror(errno);
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !disk.run.running() && disk.library.fileNotes->size() == items.size(); }));
    // Offline on the drive named by its folder, never missing, never on the start-up disk.
    for (const ImageAsset& item : items) {
        const FileNote note = disk.library.fileNotes->value(item.id());
        EXPECT_EQ(note.kind, FileNote::Kind::offline);
        EXPECT_EQ(note.driveName, QStringLiteral("photos"));
    }
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_TRUE(std::any_of(statuses.cbegin(), statuses.cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("The drive \u201Cphotos\u201D is not connected. 2 files"));
    })) << statuses.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(mount()) << std::strerror(errno);
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running() && disk.library.fileNotes->isEmpty(); }));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
    EXPECT_TRUE(disk.library.changedIDs->isEmpty());
    // The drive's going and coming back are status lines, never an alert.
    EXPECT_EQ(statuses.last(), QStringLiteral("Drive connected: photos (2 items)"));
    QCoreApplication::processEvents();
    NotificationCenter::shared().removeObserver(observer);
    EXPECT_EQ(outsideNotices, 0);
}

// A catalog made on another machine: its drive was never mounted here and its
// files' folders are not there. They are offline on the drive named by the
// folder it was mounted on, left empty here, for as long as that folder stays
// empty: each check looks at it again.
TEST(FileCheckOnDiskTest, ADriveNeverMountedHereIsNamedByTheFolderItLeftEmptyAtEachCheck)
{
    test::TempFolder folder;
    const QString point = QDir(folder.path()).canonicalPath() + QStringLiteral("/Archive");
    ASSERT_TRUE(QDir().mkpath(point));
    if (FileStateCheck::volumesRoot(point))
        GTEST_SKIP() << "the temporary folder lies on a drive of its own here";
    const QString volume = QStringLiteral("0badf00d-0000-4000-8000-00000000cafe");
    QList<ImageAsset> items;
    for (const char* name : { "2024/May/a.jpg", "2024/May/b.jpg", "2023/c.jpg" }) {
        ImageAsset item(
            QUuid::createUuid(), point + QLatin1Char('/') + QLatin1String(name), QStringLiteral("jpg"));
        item.setIdentity(FileIdentity { volume, quint64(items.size() + 7) });
        items << item;
    }
    OnDisk disk;
    disk.library.assets.set(items);
    const auto allOffline = [&](const QString& drive) {
        return !disk.run.running() && std::all_of(items.cbegin(), items.cend(), [&](const ImageAsset& item) {
            return disk.library.fileNotes->value(item.id()) == FileNote::offline(drive);
        });
    };
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return allOffline(QStringLiteral("Archive")); }));

    ASSERT_TRUE(folder.write(QStringLiteral("Archive/notes.txt"), "not the drive's"));
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    EXPECT_TRUE(test::waitUntil([&] { return allOffline(volume); }));
    EXPECT_TRUE(disk.library.missingIDs->isEmpty());
}

// A file another program only touched is told as changed once its time is
// later than the catalog's stamp allows, with an alert; a time within the
// stamp's second, or an earlier one, is nothing to tell.
TEST(FileCheckOnDiskTest, AFileTouchedPastItsStampIsToldWithAnAlertAndOneWithinItNot)
{
    test::TempFolder folder;
    const QString photos = QDir(folder.path()).canonicalPath() + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    QList<ImageAsset> items;
    for (const char* name : { "later.jpg", "within.jpg", "earlier.jpg" }) {
        ASSERT_TRUE(folder.write(QStringLiteral("photos/") + QLatin1String(name), name));
        items << catalogued(photos + QLatin1Char('/') + QLatin1String(name));
    }
    OnDisk disk(withoutSearches());
    disk.library.setAccessRoots({ AccessRoot { {}, photos } });
    disk.library.assets.set(items);
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.watching.watched() == QStringList { photos }; }));
    ASSERT_TRUE(test::waitUntil([&] { return !disk.run.running(); }));
    FileStateMerge::Outside told;
    const NotificationCenter::Token observer = NotificationCenter::shared().observe(
        QString::fromLatin1(FileCheckRun::outsideChangesName), &disk.library, [&](const Notification& n) {
            told.add(n.userInfo.value(QStringLiteral("outside")).value<FileStateMerge::Outside>());
        });

    // As `touch -d` sets them: only the modification time moves.
    const double offsets[] = { 5.0, 0.5, -600.0 };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const double at = items[i].fileStamp()->modified + offsets[i];
        const auto seconds = time_t(std::floor(at));
        const timespec times[2] = { { seconds, long((at - double(seconds)) * 1e9) },
            { seconds, long((at - double(seconds)) * 1e9) } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(items[i].path()).constData(), times, 0), 0);
    }
    // A missing note reads as the default one, changed: looked up by presence.
    ASSERT_TRUE(test::waitUntil(
        [&] { return disk.library.fileNotes->contains(items[0].id()) && !disk.run.running(); }));
    // One more look at every file, past whatever the watcher saw.
    const int runs = disk.run.runsStarted();
    disk.library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return disk.run.runsStarted() > runs && !disk.run.running(); }));
    QCoreApplication::processEvents();
    NotificationCenter::shared().removeObserver(observer);

    EXPECT_EQ(
        disk.library.fileNotes.get(), (QHash<QUuid, FileNote> { { items[0].id(), FileNote::changed() } }));
    EXPECT_EQ(told.changedByApp, 1);
    EXPECT_EQ(told.changes(), 1);
    EXPECT_EQ(told.oneName, QStringLiteral("later.jpg"));
    EXPECT_EQ(OutsideNotice::of(told), OutsideNotice::Presentation::alert);
    EXPECT_EQ(disk.library.transientStatus.get(), QStringLiteral("“later.jpg” changed by another app"));
}

} // namespace
} // namespace vt
