#include "fileops/DiskUndo.h"

#include "FileOpsFixtures.h"
#include "catalog/CatalogWork.h"
#include "fileops/TrashWork.h"
#include "library/MovedFileFacts.h"
#include "platform/NoReplaceMove.h"
#include "support/HungShare.h"

#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>

namespace vt {
namespace {

using A = UndoableAction;

// Files a drag-out moved from "from/" to "to/", with a catalog whose items
// are where the files are: at "to/" for an undo, back at "from/" for a redo.
struct MovedCatalog {
    test::TempFolder folder;
    std::unique_ptr<ImageLibrary> library = std::make_unique<ImageLibrary>();
    test::RecordingChecks checks;
    std::shared_ptr<test::ScriptedPrompts> prompts = std::make_shared<test::ScriptedPrompts>();
    QList<MovedFile> moves;

    MovedCatalog(int count, bool undone)
    {
        QDir(folder.path()).mkpath("from");
        QDir(folder.path()).mkpath("to");
        library->setFileChecks(&checks);
        ImageLibrary::Items items;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            folder.write("to/" + name, name.toUtf8());
            const MovedFile move
                = MovedFileFacts::record(QUuid::createUuid(), at("from/" + name), at("to/" + name));
            if (undone)
                ::rename(QFile::encodeName(move.destinationURL).constData(),
                    QFile::encodeName(move.originalURL).constData());
            moves << move;
            const QString path = undone ? move.originalURL : move.destinationURL;
            ImageAsset item(move.id, path, ImageAsset::extensionOf(path));
            item.setIdentity(FileIdentity::of(path));
            items << item;
        }
        library->assets.set(items);
    }
    ~MovedCatalog() { close(); }
    void close()
    {
        if (library)
            library->setFileChecks(nullptr);
        library.reset();
    }
    QString at(const QString& name) const { return folder.file(name); }
    int filesIn(const QString& sub) const
    {
        return int(QDir(folder.file(sub)).entryList(QDir::Files | QDir::Hidden).size());
    }
    // The mounts with the folder on a network drive.
    MountTable network() const
    {
        return MountTable::fromText("1 0 254:0 / / rw - ext4 /dev/vda rw\n2 1 0:61 / "
            + QFile::encodeName(folder.path()) + " rw - nfs4 nas:/photos rw\n");
    }
};

// Holds the move of the `at`-th file (from 0) under a folder until opened.
class MoveGate {
public:
    MoveGate(const QString& folder, int at)
        : m_state(std::make_shared<State>())
    {
        m_state->folder = QFile::encodeName(folder) + '/';
        m_state->at = at;
    }
    ~MoveGate() { open(); }

    NoReplaceMove::SysCalls calls() const
    {
        NoReplaceMove::SysCalls calls;
        calls.renameat2 = [state = m_state](const char* from, const char* to, unsigned flags) {
            if (QByteArray(from).startsWith(state->folder)) {
                std::unique_lock lock(state->lock);
                if (state->count++ == state->at) {
                    state->entered = true;
                    state->changed.wait(lock, [&] { return state->open; });
                }
            }
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
        };
        return calls;
    }
    bool entered() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->entered;
    }
    void open()
    {
        std::lock_guard lock(m_state->lock);
        m_state->open = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        QByteArray folder;
        int at = 0;
        int count = 0;
        bool entered = false;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

struct Direction {
    const char* name;
    bool redo;
};

void PrintTo(const Direction& direction, std::ostream* out)
{
    *out << direction.name;
}

std::string nameOf(const testing::TestParamInfo<Direction>& info)
{
    return info.param.name;
}

class DiskUndoClosing : public testing::TestWithParam<Direction> { };

// The shared flag keeps Trash, put-back and other undos of moves out while
// one runs: a catalog closed in the middle must not leave it up for the
// catalogs still open.
TEST_P(DiskUndoClosing, ACatalogClosedMidWayLeavesNoDiskWorkRunning)
{
    const bool redo = GetParam().redo;
    MovedCatalog c(3, redo);
    MoveGate gate(c.folder.path(), 1);
    NoReplaceMove::ScopedSysCalls scoped(gate.calls());
    bool heard = false;
    if (redo)
        DiskUndo::redoMoves(UndoableAction { A::DragOutMove { c.moves } }, *c.library, c.prompts);
    else
        DiskUndo::undoMoves(c.moves, false, *c.library, c.prompts, [&](DiskUndoOutcome) { heard = true; });
    EXPECT_TRUE(TrashWork::running());
    ASSERT_TRUE(test::waitUntil([&] { return gate.entered(); }));

    c.close();
    gate.open();
    EXPECT_TRUE(test::waitUntil([] { return !TrashWork::running(); }));
    EXPECT_FALSE(heard);
    EXPECT_TRUE(c.prompts->asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    All, DiskUndoClosing, testing::Values(Direction { "undo", false }, Direction { "redo", true }), nameOf);

class DiskUndoProgress : public testing::TestWithParam<Direction> { };

// 12 moves on a network drive: "Moving 3 of 12…" while the fourth file
// moves, and a stop between files leaves an undo of what moved and the
// sentence that says so.
TEST_P(DiskUndoProgress, ManyMovesOnANetworkDriveShowTheirProgressAndStopBetweenFiles)
{
    const bool redo = GetParam().redo;
    MovedCatalog c(12, redo);
    MoveGate gate(c.folder.path(), 3);
    NoReplaceMove::ScopedSysCalls scoped(gate.calls());
    std::optional<DiskUndoOutcome> outcome;
    if (redo)
        DiskUndo::redoMoves(
            UndoableAction { A::DragOutMove { c.moves } }, *c.library, c.prompts, c.network());
    else
        DiskUndo::undoMoves(
            c.moves, false, *c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; }, c.network());

    ImageLibrary& library = *c.library;
    ASSERT_TRUE(test::waitUntil([&] { return library.dropProgress.get() == DropProgress { true, 3, 12 }; }));
    const std::shared_ptr<ImageLibrary::MoveWork> work = library.moveWork.get();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->what, redo ? QStringLiteral("Redo of a move") : QStringLiteral("Undo of a move"));
    {
        // What the stop command does to a move on disk.
        std::lock_guard lock(work->lock);
        work->stop = true;
    }
    gate.open();
    ASSERT_TRUE(test::waitUntil([] { return !TrashWork::running(); }));

    EXPECT_FALSE(library.moveWork.get());
    EXPECT_FALSE(library.dropProgress.get());
    EXPECT_EQ(
        library.copyMoveStopAlert.get(), QStringLiteral("4 of 12 files moved. The other 8 were not moved."));
    EXPECT_EQ(c.filesIn(redo ? "to" : "from"), 4);
    EXPECT_EQ(c.filesIn(redo ? "from" : "to"), 8);
    // Undo then covers exactly the files still to go back or left moved.
    ASSERT_TRUE(library.undoAction.get());
    const auto* undo = library.undoAction.get()->as<A::DragOutMove>();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->moves.size(), redo ? 4 : 8);
    if (!redo) {
        EXPECT_EQ(outcome, DiskUndoOutcome::partial);
    }
    EXPECT_TRUE(c.prompts->asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    All, DiskUndoProgress, testing::Values(Direction { "undo", false }, Direction { "redo", true }), nameOf);

// An undo of moves on a share that stops answering while a file is being
// moved: the drive is named, Stop ends the work for the user within about a
// second, no move begins after it, and once the share answers the catalog
// follows the one file whose move was under way.
TEST(DiskUndoTest, AStoppedUndoEndsAtOnceWhileAMoveIsStuckOnAShareThatStoppedAnswering)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    QDir(share.backing()).mkpath("from");
    QDir(share.backing()).mkpath("to");
    ImageLibrary library;
    CatalogWork work(library);
    QList<MovedFile> moves;
    ImageLibrary::Items items;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(share.backing() + "/to/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        file.close();
        const QString from = share.mountPoint() + "/from/" + name;
        const QString to = share.mountPoint() + "/to/" + name;
        moves << MovedFileFacts::record(QUuid::createUuid(), from, to);
        ImageAsset item(moves.last().id, to, ImageAsset::extensionOf(to));
        item.setIdentity(FileIdentity::of(to));
        items << item;
    }
    library.assets.set(items);
    const auto filesIn = [&](const QString& sub) {
        return QDir(share.backing() + "/" + sub).entryList(QDir::Files).size();
    };

    // The first file's move waits in the kernel, then the whole share.
    share.hang({ QStringLiteral("rename"), QStringLiteral("link") });
    std::optional<DiskUndoOutcome> outcome;
    DiskUndo::undoMoves(moves, false, library, std::make_shared<test::ScriptedPrompts>(),
        [&](DiskUndoOutcome got) { outcome = got; });
    ASSERT_TRUE(test::waitUntil([&] { return share.heldACall(); }));
    ASSERT_TRUE(library.moveWork.get());
    share.hang();
    ASSERT_TRUE(test::waitUntil([&] {
        return library.transientStatus->value_or(QString()).contains(QStringLiteral("is not answering"));
    }));
    EXPECT_TRUE(library.transientStatus->value_or(QString())
                    .startsWith(QStringLiteral("“share” is not answering (since ")));

    library.stopLongJob(QStringLiteral("menu"));
    ASSERT_TRUE(test::waitUntil([&] { return !library.longJobRunning() && !library.stopping.get(); }));
    EXPECT_TRUE(share.isHung());
    EXPECT_FALSE(library.dropProgress.get());
    EXPECT_FALSE(outcome.has_value());

    share.answer();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, DiskUndoOutcome::partial);
    EXPECT_EQ(filesIn("from"), 1);
    EXPECT_EQ(filesIn("to"), 11);
    int followed = 0;
    for (const ImageAsset& item : library.assets.get())
        followed += item.path().contains("/from/") ? 1 : 0;
    EXPECT_EQ(followed, 1);
}

} // namespace
} // namespace vt
