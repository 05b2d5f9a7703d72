#include "fileops/FileRename.h"

#include "FileOpsFixtures.h"
#include "edits/UndoRunner.h"
#include "fileops/DiskUndo.h"
#include "fileops/TrashWork.h"
#include "metadata/ContentType.h"
#include "support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

using test::FileCatalog;
using Kind = FileRename::Outcome::Kind;

struct OutcomeCase {
    const char* name;
    const char* typed; // as typed for the item "IMG_1.jpg"
    Kind kind;
    const char* text; // collision: the name; failed: the message
    const char* onDisk; // the item's file name afterwards
};

class FileRenameOutcomes : public testing::TestWithParam<OutcomeCase> { };

TEST_P(FileRenameOutcomes, AnswerAndDisk)
{
    const OutcomeCase c = GetParam();
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ "IMG_1.jpg", "taken.jpg" });
    const FileRename::Outcome outcome
        = FileRename::renameNow(catalog.library, items[0].id(), QString::fromUtf8(c.typed));
    EXPECT_EQ(outcome.kind, c.kind);
    if (c.kind == Kind::collision || c.kind == Kind::failed) {
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.text));
    }
    const QString expected = catalog.photos.file(QString::fromUtf8(c.onDisk));
    EXPECT_TRUE(QFileInfo::exists(expected));
    EXPECT_EQ(catalog.library.assets->at(0).path(), expected);
    EXPECT_EQ(catalog.photos.read("taken.jpg"), "taken.jpg");
    EXPECT_EQ(catalog.library.undoAction->has_value(), c.kind == Kind::renamed);
}

INSTANTIATE_TEST_SUITE_P(All, FileRenameOutcomes,
    testing::Values(OutcomeCase { "renamed", "  beach.jpg ", Kind::renamed, "", "beach.jpg" },
        OutcomeCase { "caseOnly", "img_1.jpg", Kind::renamed, "", "img_1.jpg" },
        OutcomeCase { "unchanged", "IMG_1.jpg", Kind::unchanged, "", "IMG_1.jpg" },
        OutcomeCase { "clash", "taken.jpg", Kind::collision, "taken.jpg", "IMG_1.jpg" },
        OutcomeCase { "slash", "a/b.jpg", Kind::failed, "Names cannot contain \u201C/\u201D.", "IMG_1.jpg" },
        OutcomeCase { "colon", "10:30 Lake.jpg", Kind::renamed, "", "10:30 Lake.jpg" },
        OutcomeCase { "tooLong",
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.jpg",
            Kind::failed, "That name is too long. Please use a shorter name.", "IMG_1.jpg" }),
    [](const auto& info) { return std::string(info.param.name); });

// Run as an ordinary user by FileRenameAsUserTest below (root may rename in any folder).
TEST(FileRenameTest, AFileInAFolderTheUserMayNotChangeKeepsItsName)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may rename in any folder";
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ "IMG_1.jpg" });
    const QByteArray folder = QFile::encodeName(catalog.photos.path());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const FileRename::Outcome outcome
        = FileRename::renameNow(catalog.library, items[0].id(), QStringLiteral("beach.jpg"));
    EXPECT_EQ(outcome.kind, Kind::permissionDenied);
    EXPECT_EQ(outcome.text, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(QDir(catalog.photos.path()).entryList(QDir::Files), QStringList { "IMG_1.jpg" });
    EXPECT_EQ(catalog.library.assets->at(0).path(), items[0].path());
    EXPECT_FALSE(catalog.library.undoAction->has_value());
    ::chmod(folder.constData(), 0700);
}

TEST(FileRenameAsUserTest, AFileInAFolderAnOrdinaryUserMayNotChangeKeepsItsName)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    EXPECT_TRUE(user.run({ QStringLiteral("FileRenameTest.AFileInAFolderTheUserMayNotChangeKeepsItsName") }));
}

TEST(FileRenameTest, DotDotIsRefusedAsAHiddenName)
{
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ "a.jpg" });
    const FileRename::Outcome outcome = FileRename::renameNow(catalog.library, items[0].id(), "..");
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_TRUE(outcome.text.contains(QStringLiteral("\u201C.\u201D"))) << qPrintable(outcome.text);
}

TEST(FileRenameTest, ComposedAndDecomposedNamesAreTheSame)
{
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ QStringLiteral("caf\u00E9.jpg") });
    const FileRename::Outcome outcome
        = FileRename::renameNow(catalog.library, items[0].id(), QStringLiteral("cafe\u0301.jpg"));
    EXPECT_EQ(outcome.kind, Kind::unchanged);
}

TEST(FileRenameTest, ItemsBeingWrittenOrUnknownAreNotRenamed)
{
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ "a.jpg" });
    catalog.library.writingIDs.insert(items[0].id());
    EXPECT_EQ(FileRename::renameNow(catalog.library, items[0].id(), "b.jpg").text,
        QStringLiteral("This file is being written right now. Try again when that has finished."));
    EXPECT_EQ(FileRename::renameNow(catalog.library, QUuid::createUuid(), "b.jpg").text,
        QStringLiteral("Item not found."));
    EXPECT_TRUE(QFileInfo::exists(items[0].path()));
}

TEST(FileRenameTest, RenamedItemFollowsItsFileAndKeepsWhatTheCatalogKnows)
{
    FileCatalog catalog;
    QList<ImageAsset> items = catalog.add({ "photo.jpg", "clip.mov" });
    const FileRename::Outcome noExtension = FileRename::renameNow(catalog.library, items[0].id(), "photo");
    EXPECT_EQ(noExtension.kind, Kind::renamed);
    EXPECT_TRUE(noExtension.extensionChanged);
    const ImageAsset& photo = catalog.library.assets->at(0);
    EXPECT_EQ(photo.fileExtension(), QStringLiteral("jpg"));
    EXPECT_EQ(photo.contentType(), QStringLiteral("jpg"));
    EXPECT_EQ(ContentType::known(photo.path()), QStringLiteral("jpg"));
    EXPECT_EQ(photo.mediaKind(), items[0].mediaKind());
    EXPECT_EQ(photo.label(), LabelColor::green);
    EXPECT_EQ(photo.identity(), items[0].identity());

    const FileRename::Outcome video = FileRename::renameNow(catalog.library, items[1].id(), "clip.mp4");
    EXPECT_TRUE(video.extensionChanged);
    EXPECT_EQ(catalog.library.assets->at(1).mediaKind(), MediaKind(MediaKind::video));
    // One check of the renamed item each time.
    ASSERT_EQ(catalog.checks.calls.size(), 2);
    EXPECT_EQ(catalog.checks.calls.last().only, ImageLibrary::IDSet { items[1].id() });
}

// What the undo runner is handed for its disk work: the file operations.
struct DiskUndoWork {
    UndoRunner::FileWork work;
    explicit DiskUndoWork(std::shared_ptr<FilePrompts> prompts)
        : work(DiskUndo::fileWork(std::move(prompts)))
    {
    }
};

TEST(FileRenameTest, UndoAndRedoPutTheNameBackAndForth)
{
    FileCatalog catalog;
    DiskUndoWork undo(catalog.prompts);
    const QList<ImageAsset> items = catalog.add({ "a.jpg" });
    ASSERT_EQ(FileRename::renameNow(catalog.library, items[0].id(), "b.jpg").kind, Kind::renamed);

    UndoRunner::performUndo(catalog.library, undo.work);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !TrashWork::running() && catalog.library.assets->at(0).path() == items[0].path(); }));
    EXPECT_EQ(catalog.photos.read("a.jpg"), "a.jpg");
    EXPECT_FALSE(QFileInfo::exists(catalog.photos.file("b.jpg")));
    EXPECT_TRUE(catalog.library.redoAction->has_value());

    UndoRunner::performRedo(catalog.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] {
        return !TrashWork::running() && catalog.library.assets->at(0).path() == catalog.photos.file("b.jpg");
    }));
    EXPECT_EQ(catalog.photos.read("b.jpg"), "a.jpg");
    EXPECT_TRUE(catalog.library.undoAction.get()->is<UndoableAction::RenameFile>());
    EXPECT_TRUE(catalog.prompts->asked.isEmpty());
}

TEST(FileRenameTest, UndoOntoATakenOldNameOffersAFreeName)
{
    FileCatalog catalog;
    DiskUndoWork undo(catalog.prompts);
    const QList<ImageAsset> items = catalog.add({ "a.jpg" });
    ASSERT_EQ(FileRename::renameNow(catalog.library, items[0].id(), "b.jpg").kind, Kind::renamed);
    ASSERT_TRUE(catalog.photos.write("a.jpg", "newcomer"));
    UndoRunner::performUndo(catalog.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return !TrashWork::running() && !catalog.prompts->asked.isEmpty(); }));
    EXPECT_EQ(catalog.prompts->asked.first().buttons,
        (QStringList { "Rename to \u201Ca 2.jpg\u201D", "Keep as \u201Cb.jpg\u201D" }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return catalog.library.assets->at(0).path() == catalog.photos.file("a 2.jpg"); }));
    EXPECT_EQ(catalog.photos.read("a.jpg"), "newcomer");
    EXPECT_FALSE(catalog.library.undoAction->has_value());
    EXPECT_FALSE(catalog.library.redoAction->has_value());
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(FileRenameTest, BackgroundRenameOfAnItemMovedMeanwhilePutsTheNameBack)
{
    FileCatalog catalog;
    const QList<ImageAsset> items = catalog.add({ "a.jpg", "b.jpg" });
    std::optional<FileRename::Outcome> answer;
    FileRename::renameInBackground(catalog.library, items[0].id(), "c.jpg",
        [&](const FileRename::Outcome& outcome) { answer = outcome; });
    // The item is pointed elsewhere before the disk step comes back.
    ImageLibrary::Items now = catalog.library.assets.get();
    now[0] = ImageAsset(items[0].id(), catalog.photos.file("elsewhere.jpg"), "jpg");
    catalog.library.assets.set(now);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, Kind::failed);
    EXPECT_EQ(answer->text, QStringLiteral("The item changed while it was being renamed."));
    EXPECT_EQ(catalog.photos.read("a.jpg"), "a.jpg");
    EXPECT_FALSE(QFileInfo::exists(catalog.photos.file("c.jpg")));
    EXPECT_FALSE(catalog.library.undoAction->has_value());

    // Unchanged meanwhile: renamed with its undo.
    answer.reset();
    FileRename::renameInBackground(catalog.library, items[1].id(), "d.jpg",
        [&](const FileRename::Outcome& outcome) { answer = outcome; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, Kind::renamed);
    EXPECT_EQ(catalog.library.assets->at(1).path(), catalog.photos.file("d.jpg"));
    EXPECT_TRUE(catalog.library.undoAction.get()->is<UndoableAction::RenameFile>());
}

} // namespace
} // namespace vt
