#include "relocate/Relocation.h"
#include "edits/UndoRunner.h"
#include "fileops/DiskUndo.h"
#include "fileops/FilePrompts.h"
#include "library/ImageLibrary.h"
#include "library/LibraryLocate.h"
#include "library/LibraryRestore.h"
#include "library/MovedFileFacts.h"
#include "platform/PathText.h"
#include "support/RecordingChecks.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <sys/stat.h>

namespace vt {
namespace {

// What a walk found: each file's path, identity and stamp.
IdentityMap mapOf(std::initializer_list<IdentityMap::Entry> entries)
{
    IdentityMap map;
    for (const IdentityMap::Entry& entry : entries)
        map.insert(entry);
    return map;
}

const FileOrigin born { FileOrigin::Kind::birth, 1 };

// A library whose relocation runs its background work when the test says so.
struct Fixture {
    Fixture()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        library.setFileChecks(&checks);
    }
    ~Fixture() { QLocale::setDefault(QLocale::system()); }

    Relocation::Seams seams()
    {
        Relocation::Seams seams;
        seams.background = [this](std::function<void()> work) { jobs.push_back(std::move(work)); };
        seams.now = [this] { return now; };
        seams.identityMap
            = [this](const QStringList& roots, const QSet<QString>& volumes, const QSet<QString>&) {
                  walkedRoots.append(roots);
                  wantedVolumes = volumes;
                  return identities;
              };
        return seams;
    }
    void runJobs()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ImageAsset add(const QString& path, std::optional<FileIdentity> identity = std::nullopt)
    {
        ImageAsset asset(QUuid::createUuid(), path, QStringLiteral("jpg"));
        asset.setIdentity(identity);
        ImageLibrary::Items items = library.assets.get();
        items.append(asset);
        library.assets.set(items);
        return asset;
    }
    const ImageAsset& at(const ImageAsset& asset) const { return *library.item(asset.id()); }

    ImageLibrary library;
    test::RecordingChecks checks;
    std::deque<std::function<void()>> jobs;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    IdentityMap identities;
    QList<QStringList> walkedRoots;
    QSet<QString> wantedVolumes;
};

TEST(Relocation, ReconnectRecordsWhatEachItemWasAndUndoPutsItBack)
{
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const FileIdentity before { QStringLiteral("vol"), 7 };
    const ImageAsset missing = f.add(QStringLiteral("/old/a.jpg"), before);
    const ImageAsset offline = f.add(QStringLiteral("/media/me/Card/b.jpg"));
    const ImageAsset changed = f.add(QStringLiteral("/old/c.jpg"));
    const ImageAsset untouched = f.add(QStringLiteral("/old/d.jpg"));
    {
        ImageLibrary::Items items = f.library.assets.get();
        items[0].setRelocationDeclined(true);
        f.library.assets.set(items);
    }
    f.library.missingIDs.set({ missing.id() });
    f.library.fileNotes.set({ { offline.id(), FileNote::offline(QStringLiteral("Card")) },
        { changed.id(), FileNote { FileNote::Kind::changed, {} } } });

    const int count = LibraryLocate::reconnect(f.library,
        { { missing.id(), QStringLiteral("/new/a.jpg") }, { offline.id(), QStringLiteral("/new/b.jpg") },
            { changed.id(), QStringLiteral("/new/c.jpg") } },
        true);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("3 items reconnected."));
    EXPECT_EQ(f.at(missing).path(), QStringLiteral("/new/a.jpg"));
    EXPECT_FALSE(f.at(missing).relocationDeclined());
    EXPECT_TRUE(f.library.missingIDs->isEmpty());
    EXPECT_FALSE(f.library.fileNotes->contains(offline.id()));
    EXPECT_TRUE(f.library.fileNotes->contains(changed.id()));
    EXPECT_EQ(f.at(untouched).path(), QStringLiteral("/old/d.jpg"));
    EXPECT_TRUE(f.library.stampingIDs.contains(missing.id()));
    const auto* locate = std::get_if<UndoableAction::LocateMissing>(&f.library.undoAction->value().payload);
    ASSERT_TRUE(locate);
    ASSERT_EQ(locate->records.size(), 3);
    EXPECT_EQ(locate->records.at(0),
        (LocateRecord { missing.id(), "/old/a.jpg", before, true, true, std::nullopt, "/new/a.jpg" }));
    EXPECT_EQ(locate->records.at(1).wasNote, FileNote::offline(QStringLiteral("Card")));

    // The follow-up reads the identities at the new places and checks the items again.
    f.runJobs();
    EXPECT_FALSE(f.at(missing).identity()); // no file there
    EXPECT_FALSE(f.library.stampingIDs.contains(missing.id()));
    ASSERT_FALSE(f.checks.calls.isEmpty());
    EXPECT_EQ(f.checks.calls.last().only, (QSet<QUuid> { missing.id(), offline.id(), changed.id() }));

    UndoRunner::performUndo(f.library);
    EXPECT_EQ(f.at(missing).path(), QStringLiteral("/old/a.jpg"));
    EXPECT_EQ(f.at(missing).identity(), before);
    EXPECT_TRUE(f.at(missing).relocationDeclined());
    EXPECT_EQ(f.library.missingIDs.get(), QSet<QUuid> { missing.id() });
    EXPECT_EQ(f.library.fileNotes->value(offline.id()), FileNote::offline(QStringLiteral("Card")));
}

// The follow-up reads each located file's identity off the main thread; an
// item moved again before it comes back keeps its own, not that of the file
// it was reconnected to.
TEST(Relocation, AnItemMovedAgainBeforeTheFollowUpKeepsItsIdentity)
{
    QTemporaryDir dir;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const FileIdentity before { QStringLiteral("vol"), 7 };
    const ImageAsset stays = f.add(QStringLiteral("/old/a.jpg"), before);
    const ImageAsset movedOn = f.add(QStringLiteral("/old/b.jpg"), before);
    LibraryLocate::reconnect(f.library,
        { { stays.id(), dir.filePath(QStringLiteral("a.jpg")) },
            { movedOn.id(), dir.filePath(QStringLiteral("b.jpg")) } },
        false);
    ASSERT_FALSE(f.jobs.empty());
    // Moved again, by the user or another part of the program, meanwhile.
    ImageLibrary::Items items = f.library.assets.get();
    for (ImageAsset& item : items)
        if (item.id() == movedOn.id()) {
            ImageAsset elsewhere(item.id(), dir.filePath(QStringLiteral("c.jpg")), QStringLiteral("jpg"));
            elsewhere.setIdentity(item.identity());
            item = elsewhere;
        }
    f.library.assets.set(items);

    f.runJobs();
    EXPECT_EQ(f.at(stays).identity(), FileIdentity::of(dir.filePath(QStringLiteral("a.jpg"))));
    EXPECT_EQ(f.at(movedOn).identity(), before);
    EXPECT_EQ(f.at(movedOn).path(), dir.filePath(QStringLiteral("c.jpg")));
}

// What the undo runner is handed for its disk work: the file operations,
// which answer their own questions with the first button and keep what they asked.
struct DiskUndoWork : FilePrompts {
    QList<Alert> asked;
    UndoRunner::FileWork work = DiskUndo::fileWork(std::shared_ptr<FilePrompts>(this, [](FilePrompts*) {}));
    Answer ask(const Alert& alert) override
    {
        asked.append(alert);
        return { 0, false };
    }
};

TEST(Relocation, RedoReconnectsAsTheFirstTimeDid)
{
    QTemporaryDir dir;
    Fixture f;
    DiskUndoWork undo;
    Relocation relocation(f.library, f.seams());
    const QString to1 = dir.path() + "/one.jpg", to2 = dir.path() + "/two.jpg";
    for (const QString& path : { to1, to2 }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    const ImageAsset one = f.add("/was/one.jpg"), two = f.add("/was/two.jpg");
    f.library.missingIDs.set({ one.id(), two.id() });
    ASSERT_EQ(LibraryLocate::reconnect(f.library, { { one.id(), to1 }, { two.id(), to2 } }, true), 2);
    f.runJobs();
    UndoRunner::performUndo(f.library, undo.work);
    ASSERT_EQ(f.at(one).path(), QStringLiteral("/was/one.jpg"));
    f.library.clearActionMessage();
    f.checks.calls.clear();

    UndoRunner::performRedo(f.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return f.at(one).path() == to1 && f.at(two).path() == to2; }));
    EXPECT_TRUE(undo.asked.isEmpty());
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("2 items reconnected."));
    EXPECT_TRUE(f.library.missingIDs->isEmpty());
    EXPECT_FALSE(f.library.redoAction.get());
    const auto* locate = std::get_if<UndoableAction::LocateMissing>(&f.library.undoAction->value().payload);
    ASSERT_TRUE(locate);
    EXPECT_EQ(locate->records.size(), 2);
    // The follow-up reads the files' identities, takes their stamps over and
    // checks the two items again.
    EXPECT_EQ(f.library.stampingIDs, (ImageLibrary::IDSet { one.id(), two.id() }));
    f.runJobs();
    EXPECT_TRUE(f.library.stampingIDs.isEmpty());
    EXPECT_EQ(f.at(one).identity(), FileIdentity::of(to1));
    ASSERT_FALSE(f.checks.calls.isEmpty());
    EXPECT_EQ(f.checks.calls.last().only, (QSet<QUuid> { one.id(), two.id() }));
}

// Undoing a reconnect keeps the check from following an item straight back
// to the file it was located at; any other item gets its own flag back.
TEST(Relocation, UndoDeclinesFollowingAnItemBackToItsLocatedFile)
{
    const FileIdentity file { "vol", 7, born }, other { "vol", 8, born }, elsewhere { "card", 7, born };
    struct Case {
        const char* what;
        std::optional<FileIdentity> before; // the item's identity before the reconnect
        std::optional<FileIdentity> located; // read at the located file
        bool fromDeclined;
        bool declined;
    };
    const QList<Case> cases {
        { "the same file, moved on its drive", file, file, false, true },
        { "no identity could be read at the located file", file, std::nullopt, false, false },
        { "another file of the same name", file, other, false, false },
        { "the same number on another drive", file, elsewhere, false, false },
        { "no identity before", std::nullopt, file, false, false },
        { "declined before stays declined", file, other, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const ImageAsset item = f.add("/found/a.jpg", c.located);
        const LocateRecord record { item.id(), "/was/a.jpg", c.before, c.fromDeclined, true, std::nullopt,
            "/found/a.jpg" };
        LibraryRestore::undoLocate(f.library, { record });
        EXPECT_EQ(f.at(item).path(), QStringLiteral("/was/a.jpg"));
        EXPECT_EQ(f.at(item).identity(), c.before);
        EXPECT_EQ(f.at(item).relocationDeclined(), c.declined);
        EXPECT_TRUE(f.library.missingIDs->contains(item.id()));
    }
}

TEST(Relocation, ReconnectNeverPointsTwoItemsAtOneFile)
{
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const ImageAsset first = f.add(QStringLiteral("/old/a.jpg"));
    const ImageAsset second = f.add(QStringLiteral("/old/b.jpg"));
    const ImageAsset present = f.add(QStringLiteral("/here/c.jpg"));
    EXPECT_EQ(LibraryLocate::reconnect(f.library, {}, true), 0);
    EXPECT_FALSE(f.library.undoAction.get());
    const int count = LibraryLocate::reconnect(f.library,
        { { second.id(), QStringLiteral("/new/./x.jpg") }, { first.id(), QStringLiteral("/new/x.jpg") },
            { present.id(), QStringLiteral("/here/c.jpg") } },
        true);
    // The first in catalog order keeps the file; an item's own place stays its own.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f.at(first).path(), QStringLiteral("/new/x.jpg"));
    EXPECT_EQ(f.at(second).path(), QStringLiteral("/old/b.jpg"));
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("2 items reconnected."));
}

TEST(Relocation, DraggedOutFilesAreFoundByIdentityWithinTheWatch)
{
    QTemporaryDir dir;
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const QString to1 = dir.path() + "/one.jpg", to2 = dir.path() + "/two.jpg";
    for (const QString& path : { to1, to2 }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    // A modification time finer than milliseconds, as the disk keeps it.
    const struct timespec times[2] = { { 1200000000, 0 }, { 1200000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to1).constData(), times, 0), 0);
    const FileIdentity id1 { "vol", 1, born }, id2 { "vol", 2, born }, id3 { "other", 3, born };
    const ImageAsset one = f.add("/was/one.jpg", id1), two = f.add("/was/two.jpg", id2);
    const ImageAsset declined = f.add("/was/three.jpg", id3);
    {
        ImageLibrary::Items items = f.library.assets.get();
        items[2].setRelocationDeclined(true);
        f.library.assets.set(items);
    }
    f.identities = mapOf({ { to1, id1, std::nullopt }, { to2, id2, std::nullopt },
        { dir.path() + "/three.jpg", id3, std::nullopt } });
    f.library.setAccessRoots({ AccessRoot { {}, dir.path() } });

    struct Case {
        const char* what;
        int secondsAfter; // of the hand-over at which the check reports
        bool found;
    };
    for (const Case& c :
        { Case { "31 s after the hand-over", 31, false }, Case { "within 30 s", 30, true } }) {
        f.library.pendingDragOutMoveIDs = { one.id(), two.id(), declined.id() };
        f.library.pendingDragOutMoveDeadline = f.now.addSecs(30 - c.secondsAfter);
        LibraryLocate::relocateMissing(f.library, { one.id(), two.id(), declined.id() });
        EXPECT_TRUE(f.library.pendingDragOutMoveIDs.isEmpty()) << c.what;
        f.runJobs();
        EXPECT_EQ(f.at(one).path() == to1, c.found) << c.what;
        EXPECT_EQ(f.at(two).path() == to2, c.found) << c.what;
    }
    EXPECT_EQ(f.walkedRoots, QList<QStringList> { QStringList { dir.path() } });
    EXPECT_EQ(f.wantedVolumes, QSet<QString> { "vol" });
    EXPECT_EQ(f.at(declined).path(), QStringLiteral("/was/three.jpg"));
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("2 files moved."));
    const auto* moves = std::get_if<UndoableAction::DragOutMove>(&f.library.undoAction->value().payload);
    ASSERT_TRUE(moves);
    ASSERT_EQ(moves->moves.size(), 2);
    EXPECT_EQ(moves->moves.at(0).originalURL, QStringLiteral("/was/one.jpg"));
    EXPECT_EQ(moves->moves.at(0).destinationURL, to1);
    EXPECT_EQ(moves->moves.at(0).size, 5);
    EXPECT_EQ(moves->moves.at(0).identity, FileIdentity::of(to1));
    // The record is the unchanged file's own, also where the drive gives no
    // origin and its size and time alone confirm it.
    MovedFile withoutOrigin = moves->moves.at(0);
    ASSERT_TRUE(withoutOrigin.identity);
    withoutOrigin.identity->origin.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(withoutOrigin, to1));

    // A later report of the same items searches nothing: their watch has ended.
    LibraryLocate::relocateMissing(f.library, { one.id() });
    EXPECT_TRUE(f.jobs.empty());
}

TEST(Relocation, ANewerSearchDropsTheEarlierOnesResult)
{
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const FileIdentity id1 { "vol", 1, born };
    const ImageAsset one = f.add("/was/one.jpg", id1);
    f.identities = mapOf({ { "/now/one.jpg", id1, std::nullopt } });
    f.library.setAccessRoots({ AccessRoot { {}, "/now" } });
    QHash<QUuid, QString> answered;
    int answers = 0;
    LibraryLocate::findRelocations(f.library, {}, { "/now" }, [&](const QHash<QUuid, QString>& found) {
        ++answers;
        answered = found;
    });
    LibraryLocate::findRelocations(
        f.library, { { one.id(), id1 } }, {}, [&](const QHash<QUuid, QString>&) { ++answers; });
    f.runJobs();
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_TRUE(f.walkedRoots.isEmpty());

    LibraryLocate::findRelocations(f.library, { { one.id(), id1 } }, { "/now" },
        [&](const QHash<QUuid, QString>& found) { answered = found; });
    f.runJobs();
    EXPECT_EQ(answered, (QHash<QUuid, QString> { { one.id(), "/now/one.jpg" } }));

    // Two drag-out searches: only the later one's map is used.
    for (int i = 0; i < 2; ++i) {
        f.library.pendingDragOutMoveIDs = { one.id() };
        f.library.pendingDragOutMoveDeadline = f.now.addSecs(10);
        LibraryLocate::relocateMissing(f.library, { one.id() });
    }
    ASSERT_EQ(f.jobs.size(), 2u);
    auto earlier = std::move(f.jobs.front());
    f.jobs.pop_front();
    f.identities = mapOf({ { "/second/one.jpg", id1, std::nullopt } });
    f.runJobs();
    f.identities = mapOf({ { "/first/one.jpg", id1, std::nullopt } });
    earlier();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.at(one).path(), QStringLiteral("/second/one.jpg"));
}

// The map confirms what it finds with the items' recorded stamps where their
// identities have no origin (as earlier versions stored them), so each search
// hands them over.
TEST(Relocation, SearchesConfirmAnIdentityWithoutOriginByTheItemsStamp)
{
    Fixture f;
    Relocation relocation(f.library, f.seams());
    const FileIdentity stored { "vol", 1 };
    const FileStamp stamp { 700.0, 5 };
    ImageAsset one = f.add("/was/one.jpg", stored);
    {
        ImageLibrary::Items items = f.library.assets.get();
        items[0].setFileStamp(stamp);
        f.library.assets.set(items);
    }
    f.library.setAccessRoots({ AccessRoot { {}, "/now" } });
    for (const bool same : { false, true }) {
        f.identities = mapOf(
            { { "/now/one.jpg", FileIdentity { "vol", 1, born }, same ? stamp : FileStamp { 800.0, 5 } } });
        QHash<QUuid, QString> answered;
        LibraryLocate::findRelocations(f.library, { { one.id(), stored } }, { "/now" },
            [&](const QHash<QUuid, QString>& found) { answered = found; });
        f.library.pendingDragOutMoveIDs = { one.id() };
        f.library.pendingDragOutMoveDeadline = f.now.addSecs(10);
        LibraryLocate::relocateMissing(f.library, { one.id() });
        f.runJobs();
        EXPECT_EQ(answered.value(one.id()), same ? QStringLiteral("/now/one.jpg") : QString()) << same;
        EXPECT_EQ(f.at(one).path(), same ? QStringLiteral("/now/one.jpg") : QStringLiteral("/was/one.jpg"))
            << same;
    }
}

} // namespace
} // namespace vt
