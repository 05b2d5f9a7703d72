#include "platform/Document.h"
#include "platform/WorkGroup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace vt;
using test::TempFolder;

namespace {

// A document of one folder holding "note.txt"; its write can be held back and
// can fail.
class NoteDocument : public Document {
public:
    ~NoteDocument() override { finishWrites(); }

    void read(const FileWrapper& wrapper, const QString&) override
    {
        const FileWrapper* note = wrapper.child(QStringLiteral("note.txt"));
        if (!note)
            throw DocumentError::file(DocumentError::readNoSuchFile);
        text = note->contents;
    }
    FileWrapper fileWrapper(const QString&) override
    {
        if (failWith)
            throw DocumentError::posix(failWith);
        while (holdWrite)
            std::this_thread::yield();
        // Asked from another thread: the writing thread holds the lock itself.
        std::thread probe([this] {
            const bool free = writeLock().try_lock();
            if (free)
                writeLock().unlock();
            lockHeld = !free;
        });
        probe.join();
        FileWrapper folder = FileWrapper::folder();
        folder.children.insert(QStringLiteral("note.txt"), FileWrapper::file(text));
        writeThread = std::this_thread::get_id();
        return folder;
    }
    bool canAsynchronouslyWrite(const QString&, const QString&, SaveOperation) const override
    {
        return async;
    }

    QByteArray text;
    bool async = true;
    int failWith = 0;
    std::atomic<bool> holdWrite { false };
    std::atomic<bool> lockHeld { false };
    std::thread::id writeThread;
};

QByteArray readNote(const QString& folder)
{
    QFile file(folder + QStringLiteral("/note.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Outcome {
    bool done = false;
    std::exception_ptr error;
};

Document::Completion record(Outcome& outcome)
{
    return [&outcome](std::exception_ptr error) {
        outcome.done = true;
        outcome.error = error;
    };
}

} // namespace

TEST(DocumentTest, BackgroundSaveHoldsTheWriteLockAndCompletesOnTheMainThread)
{
    TempFolder home;
    const QString place = home.file(QStringLiteral("A.note"));
    NoteDocument document;
    document.text = "one";
    document.updateChangeCount(Document::ChangeKind::done);
    WorkGroup writes;
    document.setWritesGroup(&writes);

    Outcome outcome;
    document.holdWrite = true;
    document.save(place, QStringLiteral("note"), Document::SaveOperation::saveAs, record(outcome));
    EXPECT_TRUE(document.isSaving());
    // The write is counted for quitting until it has been written.
    EXPECT_FALSE(writes.wait(std::chrono::milliseconds(50)));
    document.holdWrite = false;
    ASSERT_TRUE(test::waitUntil([&] { return outcome.done; }));
    EXPECT_TRUE(writes.wait(std::chrono::milliseconds(0)));

    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(document.lockHeld);
    EXPECT_NE(document.writeThread, std::this_thread::get_id());
    EXPECT_EQ(readNote(place), "one");
    EXPECT_EQ(document.fileURL(), place);
    EXPECT_EQ(document.displayName(), QStringLiteral("A"));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.isSaving());
}

TEST(DocumentTest, AChangeDuringTheWriteKeepsTheDocumentEdited)
{
    TempFolder home;
    NoteDocument document;
    document.text = "one";
    Outcome outcome;
    document.holdWrite = true;
    document.save(home.file(QStringLiteral("A.note")), QStringLiteral("note"),
        Document::SaveOperation::saveAs, record(outcome));
    document.updateChangeCount(Document::ChangeKind::done);
    document.holdWrite = false;
    ASSERT_TRUE(test::waitUntil([&] { return outcome.done; }));
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST(DocumentTest, SavingOverAnExistingPackageReplacesItWhole)
{
    TempFolder home;
    const QString place = home.file(QStringLiteral("A.note"));
    QDir().mkpath(place);
    home.write(QStringLiteral("A.note/note.txt"), "old");
    home.write(QStringLiteral("A.note/stale.txt"), "stale");
    NoteDocument document;
    document.open(place, QStringLiteral("note"));
    EXPECT_EQ(document.text, "old");
    document.text = "new";
    document.async = false;
    Outcome outcome;
    document.save(place, QStringLiteral("note"), Document::SaveOperation::save, record(outcome));
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(readNote(place), "new");
    EXPECT_FALSE(QFile::exists(place + QStringLiteral("/stale.txt")));
    // Nothing is left beside the package.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("A.note") });
}

TEST(DocumentTest, AFailedSaveLeavesTheOldPackageAndThePlace)
{
    TempFolder home;
    const QString place = home.file(QStringLiteral("A.note"));
    QDir().mkpath(place);
    home.write(QStringLiteral("A.note/note.txt"), "old");
    NoteDocument document;
    document.open(place, QStringLiteral("note"));
    document.updateChangeCount(Document::ChangeKind::done);
    document.failWith = ENOSPC;
    Outcome outcome;
    document.save(home.file(QStringLiteral("B.note")), QStringLiteral("note"),
        Document::SaveOperation::saveAs, record(outcome));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    const DocumentError shown = document.willPresentError(outcome.error);
    EXPECT_TRUE(shown.isPosix());
    EXPECT_EQ(shown.code, ENOSPC);
    EXPECT_EQ(document.fileURL(), place);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(readNote(place), "old");
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("B.note"))));
}

TEST(DocumentTest, SaveWithoutAPlaceAsksThePanelAndWorkWaitsForTheSave)
{
    TempFolder home;
    NoteDocument document;
    document.text = "x";
    document.setFileType(QStringLiteral("note"));
    EXPECT_EQ(document.displayName(), QStringLiteral("Untitled"));

    std::optional<bool> saved;
    document.savePanel = nullptr;
    document.saveDocument([&](bool ok) { saved = ok; });
    EXPECT_EQ(saved, false);

    const QString place = home.file(QStringLiteral("N.note"));
    document.savePanel = [&](Document&, Document::SaveOperation op) -> std::optional<QString> {
        EXPECT_EQ(op, Document::SaveOperation::saveAs);
        return place;
    };
    saved.reset();
    bool ranAfter = false;
    document.saveDocument([&](bool ok) { saved = ok; });
    document.afterSaveEnds([&] { ranAfter = true; });
    EXPECT_FALSE(ranAfter);
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    document.savePanel = nullptr;
    EXPECT_EQ(saved, true);
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(document.fileURL(), place);
    EXPECT_EQ(readNote(place), "x");
}

TEST(DocumentTest, ChangeCountFollowsDoneUndoneAndCleared)
{
    NoteDocument document;
    EXPECT_FALSE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeKind::done);
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeKind::undone);
    EXPECT_FALSE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeKind::done);
    document.updateChangeCount(Document::ChangeKind::redone);
    document.updateChangeCount(Document::ChangeKind::cleared);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.autosavesInPlace());
}
