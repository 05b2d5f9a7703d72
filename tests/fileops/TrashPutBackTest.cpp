#include "fileops/TrashPutBack.h"

#include "FileOpsFixtures.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashWork.h"
#include "platform/FreedesktopTrash.h"
#include "support/DesktopTrash.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <unistd.h>

namespace vt {
namespace {

using test::FileCatalog;

bool settled()
{
    return !TrashWork::running();
}

// Trashes these items in one request and hands back its undo.
UndoableAction::MoveToTrash trash(FileCatalog& c, const QList<ImageAsset>& items)
{
    QStringList paths;
    for (const ImageAsset& item : items)
        paths << item.path();
    const qsizetype left = c.library.assets->size() - items.size();
    TrashAction::run(paths, c.library, c.prompts);
    EXPECT_TRUE(test::waitUntil([&] { return c.library.assets->size() == left && settled(); }));
    const auto* action = c.library.undoAction.get()
        ? c.library.undoAction.get()->as<UndoableAction::MoveToTrash>()
        : nullptr;
    EXPECT_TRUE(action);
    return action ? *action : UndoableAction::MoveToTrash {};
}

TEST(TrashPutBackTest, ItemsPutBackTogetherOntoTakenPlacesGetDistinctFreeNames)
{
    struct Case {
        const char* name;
        QStringList originals; // the names the items had, in trash order
        QStringList freeNames; // the names they come back under, in that order
    };
    const QList<Case> cases {
        // "a.jpg" would take "a 3.jpg" as "a 2.jpg" is taken, which is also the next name after "a 2.jpg".
        { "free names that meet", { "a.jpg", "a 2.jpg" }, { "a 3.jpg", "a 4.jpg" } },
        { "one place twice", { "a.jpg", "a.jpg" }, { "a 2.jpg", "a 3.jpg" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        // Each item goes to the Trash on its own, so one name can be trashed twice;
        // the undo puts them all back in one step.
        UndoableAction::MoveToTrash payload;
        QList<ImageAsset> items;
        for (qsizetype i = 0; i < k.originals.size(); ++i) {
            const ImageAsset item = c.add({ k.originals[i] }).first();
            ASSERT_TRUE(c.photos.write(k.originals[i], "trashed " + QByteArray::number(i)));
            items << item;
            payload.items += trash(c, { item }).items;
        }
        ASSERT_EQ(payload.items.size(), k.originals.size());
        for (const QString& name : k.originals)
            ASSERT_TRUE(c.photos.write(name, "newcomer " + name.toUtf8()));
        c.prompts->asked.clear();

        std::optional<DiskUndoOutcome> outcome;
        TrashPutBack::run(payload, c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value() && settled(); }));
        EXPECT_EQ(*outcome, DiskUndoOutcome::keptBoth);
        // One keep-both question; no alert about files that did not come back.
        EXPECT_EQ(c.prompts->messages(),
            QStringList {
                QString::number(items.size()) + " items with these names already exist in their folders." });
        for (qsizetype i = 0; i < items.size(); ++i) {
            const ImageAsset* back = c.library.item(items[i].id());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->path(), c.photos.file(k.freeNames[i]));
            EXPECT_EQ(c.photos.read(k.freeNames[i]), "trashed " + QByteArray::number(i));
        }
        for (const QString& name : k.originals)
            EXPECT_EQ(c.photos.read(name), "newcomer " + name.toUtf8());
        EXPECT_TRUE(c.trashed().isEmpty());
    }
}

TEST(TrashPutBackTest, FilesInATrashNoLongerTheUsersAloneAreLeftWhereTheyAre)
{
    struct Case {
        const char* name;
        int onDrive; // items trashed into the drive's Trash whose files/ is then swapped for a link
        int gone; // items trashed into the home Trash, then deleted there
        QString informative;
    };
    const QList<Case> cases {
        { "one left", 1, 0,
            "The file was left where it is: its folder in the Trash could have been changed by another user. "
            "It "
            "shows as File not found in the catalog." },
        { "two left", 2, 0,
            "The files were left where they are: their folders in the Trash could have been changed by "
            "another "
            "user. They show as File not found in the catalog." },
        { "one left, one gone", 1, 1,
            "The files may have been moved out of the Trash or deleted. They show as File not found in the "
            "catalog. 1 of them was left where it is: its folder in the Trash could have been changed by "
            "another user." },
        { "one gone", 0, 1,
            "The file may have been moved out of the Trash or deleted. It shows as File not found in the "
            "catalog." },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        QStringList names;
        for (int i = 0; i < k.onDrive + k.gone; ++i)
            names << QString("p%1.jpg").arg(i);
        const QList<ImageAsset> items = c.add(names);
        // The photos' folder stands for the top folder of a drive that others may write.
        UndoableAction::MoveToTrash payload;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const bool onDrive = i < k.onDrive;
            const auto trashed = onDrive ? FreedesktopTrash::putOnDrive(items[i].path(), c.photos.path())
                                         : FreedesktopTrash::put(items[i].path());
            ASSERT_EQ(trashed.error, 0);
            if (!onDrive) {
                ASSERT_TRUE(QFile::remove(trashed.trashedPath));
            }
            payload.items.append({ items[i], i, trashed.trashedPath });
        }
        c.library.assets.set({});
        const QString files = c.photos.file(".Trash-" + QString::number(::getuid()) + "/files");
        if (k.onDrive > 0) {
            ASSERT_TRUE(QDir().mkpath(c.photos.file("decoy")));
            for (int i = 0; i < k.onDrive; ++i)
                ASSERT_TRUE(c.photos.write(QString("decoy/p%1.jpg").arg(i), "decoy"));
            ASSERT_TRUE(QFile::rename(files, c.photos.file("moved")));
            ASSERT_TRUE(QFile::link(c.photos.file("decoy"), files));
        }

        std::optional<DiskUndoOutcome> outcome;
        TrashPutBack::run(payload, c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value() && settled(); }));
        EXPECT_EQ(*outcome, DiskUndoOutcome::partial);
        ASSERT_EQ(c.prompts->asked.size(), 1);
        EXPECT_EQ(c.prompts->asked[0].message,
            items.size() == 1 ? QString("1 file could not be recovered from the Trash")
                              : QString("%1 files could not be recovered from the Trash").arg(items.size()));
        EXPECT_EQ(c.prompts->asked[0].informative, k.informative);
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(c.library.item(items[i].id())) << i;
            EXPECT_FALSE(QFileInfo::exists(items[i].path())) << i;
        }
        for (int i = 0; i < k.onDrive; ++i) {
            EXPECT_EQ(c.photos.read(QString("decoy/p%1.jpg").arg(i)), "decoy");
            EXPECT_EQ(c.photos.read(QString("moved/p%1.jpg").arg(i)), names[i].toUtf8());
        }
    }
}

// The undo of a Move to Trash whose folders were swapped since for a link and
// for another folder: nothing comes back, and the alert says where each file
// was left in the Trash.
TEST(TrashPutBackTest, FilesWhoseFolderIsAnotherNowAreLeftInTheTrashAndTheAlertSaysWhere)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "album/p.jpg", "trip/q.jpg" });
    const UndoableAction::MoveToTrash payload = trash(c, items);
    ASSERT_EQ(payload.items.size(), 2);
    ASSERT_TRUE(QDir().mkpath(c.photos.file("elsewhere")));
    ASSERT_TRUE(QFile::rename(c.photos.file("album"), c.photos.file("album.moved")));
    ASSERT_TRUE(QFile::link(c.photos.file("elsewhere"), c.photos.file("album")));
    ASSERT_TRUE(QFile::rename(c.photos.file("trip"), c.photos.file("trip.moved")));
    ASSERT_TRUE(QDir().mkpath(c.photos.file("trip")));
    c.prompts->asked.clear();

    std::optional<DiskUndoOutcome> outcome;
    TrashPutBack::run(payload, c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value() && settled(); }));
    EXPECT_EQ(*outcome, DiskUndoOutcome::partial);
    ASSERT_EQ(c.prompts->asked.size(), 1);
    EXPECT_EQ(c.prompts->asked[0].message, "2 files could not be recovered from the Trash");
    EXPECT_EQ(c.prompts->asked[0].informative,
        "2 files were left in the Trash, at “" + c.trashFiles() + "/p.jpg”, “" + c.trashFiles()
            + "/q.jpg”: the folders they came from are no longer there (a link or another folder has their "
              "name now).");
    EXPECT_EQ(c.trashed(), (QStringList { "p.jpg", "q.jpg" }));
    EXPECT_TRUE(QDir(c.photos.file("elsewhere")).isEmpty());
    EXPECT_TRUE(QDir(c.photos.file("trip")).isEmpty());
}

// Files put back by the desktop's Trash before the undo, where no check saw
// them come: the undo finds each at its place and has nothing to say of it,
// also when another file has taken its name in the Trash since, which stays
// there; the rest come back from the Trash.
TEST(TrashPutBackTest, FilesPutBackOutsideBeforeTheUndoAreBackAlready)
{
    const struct {
        const char* name;
        bool nameTakenInTrash;
    } cases[] = {
        { "put back", false },
        { "put back, and another file trashed under its name", true },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg" });
        const UndoableAction::MoveToTrash payload = trash(c, items);
        ASSERT_EQ(payload.items.size(), 2);
        ASSERT_EQ(payload.items[0].trashURL, c.trashFiles() + "/a.jpg");
        ASSERT_FALSE(test::DesktopTrash::restore(payload.items[0].trashURL));
        if (k.nameTakenInTrash) {
            ASSERT_TRUE(QDir().mkpath(c.photos.file("other")));
            ASSERT_TRUE(c.photos.write("other/a.jpg", "another file"));
            ASSERT_FALSE(test::DesktopTrash::trash({ c.photos.file("other/a.jpg") }));
            ASSERT_EQ(c.trashed(), (QStringList { "a.jpg", "b.jpg" }));
        }
        c.prompts->asked.clear();

        std::optional<DiskUndoOutcome> outcome;
        TrashPutBack::run(payload, c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value() && settled(); }));
        EXPECT_EQ(*outcome, DiskUndoOutcome::full);
        EXPECT_EQ(c.prompts->messages(), QStringList());
        EXPECT_EQ(c.paths(), (QStringList { items[0].path(), items[1].path() }));
        EXPECT_EQ(c.photos.read("a.jpg"), "a.jpg");
        EXPECT_EQ(c.photos.read("b.jpg"), "b.jpg");
        EXPECT_EQ(c.trashed(), k.nameTakenInTrash ? QStringList { "a.jpg" } : QStringList());
        if (k.nameTakenInTrash) {
            QFile other(c.trashFiles() + "/a.jpg");
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
            EXPECT_EQ(other.readAll(), "another file");
            EXPECT_TRUE(QFileInfo::exists(FreedesktopTrash::infoPathFor(other.fileName())));
        }
    }
}

} // namespace
} // namespace vt
