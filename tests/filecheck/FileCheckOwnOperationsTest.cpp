#include "filecheck/FileCheckRun.h"

#include "fileops/FilePrompts.h"
#include "fileops/FileRename.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashWork.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "platform/NotificationCenter.h"
#include "support/DesktopTrash.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <future>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Mode = NetworkCheckRule::Mode;

ImageAsset catalogued(const QString& path)
{
    ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    item.setIdentity(FileIdentity::of(path));
    item.setFileStamp(FileStamp::of(path));
    return item;
}

struct AnsweringPrompts : FilePrompts {
    QStringList asked;
    Answer ask(const Alert& alert) override
    {
        asked << alert.message;
        return { 0, false };
    }
};

// The application's own file operations on real files while a check run of
// the catalog looks at them. The run's look waits until the test lets it go;
// a file is found by its number by walking the test's folder, so every
// verdict is known when the look ends.
class FileCheckOwnOperationsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    const QString photos = root + QStringLiteral("/photos/");
    test::ScopedEnv home { "HOME", (root + QStringLiteral("/home")).toUtf8() };
    test::ScopedEnv dataHome { "XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8() };
    ImageLibrary library;
    std::deque<std::function<void()>> jobs;
    QStringList classified;
    std::unique_ptr<FileCheckRun> run;
    QList<FileStateMerge::Outside> told;
    NotificationCenter::Token observer {};

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(photos));
        FileCheckRun::Seams seams;
        seams.disk.classify = [this](const QString& path, const std::optional<FileIdentity>& identity,
                                  const VolumeTable& volumes, bool following,
                                  const std::optional<FileStamp>& stamp, CheckedFolders& folders) {
            classified << path;
            FileStateCheck::Disk disk = FileStateCheck::Disk::system();
            disk.pathFromFileNumber = [this](const QString&, quint64 number) {
                return FileNumberIndex::Answer(withNumber(number));
            };
            return FileStateCheck::classify(path, identity, volumes, following,
                ImageLibrary::supportedExtensions(), stamp, disk, &folders);
        };
        seams.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        run = std::make_unique<FileCheckRun>(library, seams);
        observer = NotificationCenter::shared().observe(
            QString::fromLatin1(FileCheckRun::outsideChangesName), nullptr, [this](const Notification& n) {
                if (n.sender == &library)
                    told << n.userInfo.value(QStringLiteral("outside")).value<FileStateMerge::Outside>();
            });
    }

    void TearDown() override
    {
        NotificationCenter::shared().removeObserver(observer);
        run.reset();
    }

    std::optional<QString> withNumber(quint64 number) const
    {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info { };
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && quint64(info.st_ino) == number)
                return path;
        }
        return std::nullopt;
    }

    QList<ImageAsset> addFiles(const QStringList& names)
    {
        QList<ImageAsset> items;
        for (const QString& name : names) {
            EXPECT_TRUE(folder.write(QStringLiteral("photos/") + name, "bytes of " + name.toUtf8()));
            items << catalogued(photos + name);
        }
        library.assets.set(library.assets.get() + items);
        return items;
    }

    // Lets the run look and hand its result over until it and its follow-ups are done.
    bool settle()
    {
        return test::waitUntil([this] {
            while (!jobs.empty()) {
                std::function<void()> job = std::move(jobs.front());
                jobs.pop_front();
                job();
            }
            return !run->running() && jobs.empty();
        });
    }

    // A first full run, which counts nothing, then a run that waits to look.
    void startWaitingRun()
    {
        library.checkMissingFiles(std::nullopt, Mode::always);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(told.isEmpty());
        ASSERT_TRUE(library.missingIDs->isEmpty());
        classified.clear();
        library.checkMissingFiles(std::nullopt, Mode::always);
        ASSERT_EQ(jobs.size(), 1u);
    }
};

// Ctrl+A, Move to Trash while a check looks at the files: what the check sees
// of the trashed files is the application's own doing, and only the file
// deleted by another program is told.
TEST_F(FileCheckOwnOperationsTest, FilesTrashedByAnOwnMoveToTrashDuringTheRunAreNotTold)
{
    const QList<ImageAsset> trashed = addFiles({ "a.jpg", "b.jpg", "c.jpg" });
    const ImageAsset gone = addFiles({ "gone.jpg" }).first();
    const ImageAsset kept = addFiles({ "kept.jpg" }).first();
    startWaitingRun();

    auto prompts = std::make_shared<AnsweringPrompts>();
    TrashAction::perform({ trashed[0].path(), trashed[1].path(), trashed[2].path() }, {}, library, prompts);
    ASSERT_TRUE(test::waitUntil([&] { return !TrashWork::running(); }));
    ASSERT_EQ(library.assets->size(), 2);
    ASSERT_TRUE(QFile::remove(gone.path()));
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/data/Trash/files/a.jpg")));

    ASSERT_TRUE(settle());
    // The run did look at the trashed files, and found them in the Trash.
    EXPECT_TRUE(classified.contains(trashed[0].path()));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].trashed, 0);
    EXPECT_EQ(told[0].deleted, 1);
    EXPECT_EQ(told[0].changes(), 1);
    EXPECT_EQ(library.transientStatus.get(),
        QStringLiteral("“gone.jpg” cannot be found: moved or deleted outside Vantorelle"));
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { gone.id() });
    EXPECT_TRUE(library.fileNotes->isEmpty());
    EXPECT_TRUE(prompts->asked.isEmpty());
    EXPECT_TRUE(library.item(kept.id()));
}

// Lets a held disk step go on, also when the test ends early.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    bool done = false;
    void release()
    {
        if (!std::exchange(done, true))
            open.set_value();
    }
    ~Gate() { release(); }
};

// A rename on a drive where it runs in the background: its file has the new
// name before the catalog follows. A run that looks then, and one that starts
// then, tell nothing of it, and the rename ends as the user's own.
TEST_F(FileCheckOwnOperationsTest, AnItemRenamedByAnOwnRenameDuringTheRunIsNotTold)
{
    const ImageAsset renamed = addFiles({ "a.jpg" }).first();
    const ImageAsset gone = addFiles({ "gone.jpg" }).first();
    addFiles({ "kept.jpg" });
    startWaitingRun();

    Gate gate;
    std::optional<RenameOutcome> outcome;
    FileRename::renameInBackground(
        library, renamed.id(), QStringLiteral("b.jpg"), [&](const RenameOutcome& o) { outcome = o; },
        [opened = gate.opened](const QString& from, const QString& to, const QString& name) {
            const RenameOutcome disk = FileRename::onDisk(from, to, name);
            opened.wait();
            return disk;
        });
    const QString newPath = photos + QStringLiteral("b.jpg");
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(newPath); }));
    ASSERT_TRUE(QFile::remove(gone.path()));

    // The run looks while the catalog still has the old name.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(classified.contains(renamed.path()));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].renamed, 0);
    EXPECT_EQ(told[0].deleted, 1);
    EXPECT_EQ(told[0].changes(), 1);
    EXPECT_EQ(library.item(renamed.id())->path(), renamed.path());
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { gone.id() });

    // A run that starts while the rename is under way leaves the item alone.
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(classified.contains(renamed.path()));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { gone.id() });

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, RenameOutcome::Kind::renamed);
    EXPECT_EQ(library.item(renamed.id())->path(), newPath);
    EXPECT_TRUE(QFileInfo::exists(newPath));
    ASSERT_TRUE(library.undoAction->has_value());
    EXPECT_TRUE(library.undoAction.get()->is<UndoableAction::RenameFile>());
    // The rename's own check finds the file at its new name.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(classified.contains(newPath));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { gone.id() });
}

// A file of the catalog's Move to Trash put back by the desktop's Trash while
// the undo's own put-back begins, as the run looks or once its look is in:
// the run leaves the item to the put-back and tells nothing of it; with
// nothing under way the next run brings it back.
TEST_F(FileCheckOwnOperationsTest, ATrashedFileBackWhileThePutBackBeginsIsLeftToIt)
{
    for (const bool looked : { false, true }) {
        SCOPED_TRACE(looked ? "once the look is in" : "as the run looks");
        const ImageAsset item = addFiles({ looked ? "b.jpg" : "a.jpg" }).first();
        library.checkMissingFiles(std::nullopt, Mode::always);
        ASSERT_TRUE(settle());
        auto prompts = std::make_shared<AnsweringPrompts>();
        TrashAction::perform({ item.path() }, {}, library, prompts);
        ASSERT_TRUE(test::waitUntil([&] { return !TrashWork::running() && !library.item(item.id()); }));
        ASSERT_TRUE(settle());
        const std::optional<QString> trashed
            = test::DesktopTrash::whereTrashed(item.path(), root + QStringLiteral("/data/Trash"));
        ASSERT_TRUE(trashed);
        ASSERT_FALSE(test::DesktopTrash::restore(*trashed));
        told.clear();

        library.checkMissingFiles(ImageLibrary::IDSet { item.id() }, Mode::always);
        ASSERT_EQ(jobs.size(), 1u);
        if (looked) {
            // The look runs and its verdicts go to be merged.
            std::function<void()> look = std::move(jobs.front());
            jobs.pop_front();
            look();
            ASSERT_TRUE(test::waitUntil([&] { return jobs.size() == 1; }));
        }
        const std::shared_ptr<OwnFileOperations::Mark> putBack
            = library.ownFileOperations.begin({ item.id() });
        ASSERT_TRUE(settle());
        EXPECT_FALSE(library.item(item.id()));
        EXPECT_TRUE(told.isEmpty());
        ASSERT_TRUE(library.undoAction->has_value());
        const auto* undo = library.undoAction.get()->as<UndoableAction::MoveToTrash>();
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->items.size(), 1);

        putBack->end();
        library.checkMissingFiles(ImageLibrary::IDSet { item.id() }, Mode::always);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(library.item(item.id()));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].putBack, 1);
        EXPECT_EQ(told[0].changes(), 1);
        EXPECT_FALSE(library.undoAction->has_value());
    }
}

} // namespace
} // namespace vt
