/*
 * Runs whole adds through an ImageLibrary and its CatalogWork on real files, and checks what
 * reaches the catalog, the notices, the undo and the record of the unfinished add. An add goes on
 * after load or add has returned, so a test waits with runsOver for the runs and then, where it
 * needs them, for the details and the pictures. The diagnostic line VT-PHASES comes when those
 * have ended too, and so marks the end of the whole add. Timing is steered with holdAdd, the
 * library's clock and a replaced picture maker.
 */
#include "adding/AddRun.h"
#include "adding/FolderScan.h"
#include "catalog/CatalogWork.h"
#include "details/DetailsPass.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"

#include "catalog/CatalogWork.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/Log.h"
#include "previews/PreviewCopy.h"
#include "previews/ThumbnailService.h"
#include "support/ReplacedMaker.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace vt {
namespace {

using test::ReplacedMaker;

// The order of the members matters: work uses the library and so is declared after it, to be
// destroyed before it.
struct AddRunTest : ::testing::Test {
    test::TempFolder temp;
    ImageLibrary library;
    // The passes that follow an add, reached through the library.
    CatalogWork work { library };
    QStringList lines;

    AddRunTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Log::setDiagnosticSink([this](const QString& line) { lines << line; });
    }
    ~AddRunTest() override
    {
        // The sink writes into lines, which is destroyed before work. Clearing it here keeps a
        // late line from reaching a list that is gone.
        Log::setDiagnosticSink({});
        QLocale::setDefault(QLocale::system());
    }

    // A folder of small JPEGs, a file of no known kind and a subfolder with one more JPEG.
    QString folder(const QString& name, int photos)
    {
        // One call makes both folders. With photos at 3 an add finds 4 files, p0 to p2 and
        // sub/deep.jpg, while notes.xyz is skipped.
        QDir(temp.path()).mkpath(name + "/sub");
        // The width of 16 is what tests look for to see that a file's details were read.
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (int i = 0; i < photos; ++i)
            EXPECT_TRUE(picture.save(temp.file(name + QStringLiteral("/p%1.jpg").arg(i)), "JPEG"));
        EXPECT_TRUE(picture.save(temp.file(name + "/sub/deep.jpg"), "JPEG"));
        temp.write(name + "/notes.xyz", "text");
        return temp.file(name);
    }
    // Every status message shown from now on.
    Subscription collectNotices(QStringList& notices)
    {
        // The list is captured by reference and has to outlive the returned subscription. Empty
        // values, which clear the status, are passed over.
        return library.transientStatus.subscribe(
            [&notices](const std::optional<QString>& text) {
                if (text)
                    notices << *text;
            },
            Published<std::optional<QString>>::Start::skipCurrentValue);
    }
    // Waits for the runs only: details and pictures may still be on their way when this returns
    // true.
    bool runsOver()
    {
        return test::waitUntil([&] { return library.scanRunning() == 0 && !library.isScanning.get(); });
    }
    QStringList names() const
    {
        // Keeps the last two parts of each path, so sub/deep.jpg looks the same whichever folder
        // it came from.
        QStringList out;
        for (const ImageAsset& item : library.assets.get())
            out << item.path().section('/', -2);
        return out;
    }
};

TEST_F(AddRunTest, LoadingAChosenFolderFillsTheCatalogAndReadsItsDetails)
{
    const QString trip = folder("Trip", 3);
    library.load({ trip }, {}, QStringLiteral("Trip"));
    EXPECT_EQ(library.folderName.get(), "Trip");
    ASSERT_TRUE(runsOver());
    QStringList found = names();
    // Sorted because the test makes no claim about the order in which files are found.
    found.sort();
    EXPECT_EQ(found, (QStringList { "Trip/p0.jpg", "Trip/p1.jpg", "Trip/p2.jpg", "sub/deep.jpg" }));
    EXPECT_EQ(library.transientStatus.get(), "4 items added.");
    ASSERT_TRUE(library.undoAction.get());
    EXPECT_TRUE(std::holds_alternative<UndoableAction::AddItems>(library.undoAction.get()->payload));
    EXPECT_EQ(library.skippedFiles.get(), QStringList { temp.file("Trip/notes.xyz") });
    // The folder is the catalog's access root and the add is no longer pending.
    ASSERT_EQ(library.accessRoots().size(), 1);
    EXPECT_EQ(library.accessRoots().first().path, trip);
    EXPECT_FALSE(library.hasUnfinishedAdd());

    // The pending-details pass follows and reads every item.
    ASSERT_TRUE(test::waitUntil([&] {
        // An unset detailsPending counts as read, just as false does.
        for (const ImageAsset& item : library.assets.get())
            if (!item.metadata() || item.metadata()->detailsPending.value_or(false))
                return false;
        return !library.detailsPassActive();
    }));
    for (const ImageAsset& item : library.assets.get())
        EXPECT_EQ(item.metadata()->pixelWidth, 16) << item.path().toStdString();
    // The add's phases were summed up once.
    ASSERT_TRUE(test::waitUntil([&] { return !lines.filter("VT-PHASES").isEmpty(); }));
    EXPECT_TRUE(lines.filter("VT-PHASES").first().contains("(4 found)"));
}

TEST_F(AddRunTest, TheDetailsAreReadWhileThePicturesAreStillBeingMade)
{
    // Pictures that are made only when the test lets them.
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        void release()
        {
            {
                // The flag changes under the lock, so a waiter cannot miss it between testing it
                // and going to sleep.
                std::lock_guard guard(lock);
                open = true;
            }
            // Sent after the lock is given up, so that a woken thread does not run straight into
            // it.
            opened.notify_all();
        }
    };
    // Held by both the maker and the guard below, so the gate lives as long as either needs it.
    auto gate = std::make_shared<Gate>();
    const ReplacedMaker held([gate](const ThumbnailService::Request&, bool*) {
        std::unique_lock guard(gate->lock);
        // With the flag as its condition, the wait lets requests made after the release through at
        // once and is not fooled by a spurious wake-up.
        gate->opened.wait(guard, [&] { return gate->open; });
        ThumbnailService::Result made;
        // No real JPEG: the test only asks whether a picture is stored.
        made.data = "picture";
        made.ext = "jpg";
        return std::optional<ThumbnailService::Result>(made);
    });
    // Declared after the maker, so the gate opens before the maker is given back.
    struct OpenAtTheEnd {
        std::shared_ptr<Gate> gate;
        // Runs also when an ASSERT leaves the test early; otherwise the waiting makers would never
        // return.
        ~OpenAtTheEnd() { gate->release(); }
    } openAtTheEnd { gate };

    library.load({ folder("Held", 3) }, {}, QStringLiteral("Held"));
    // Succeeds although no picture has been made yet: a run does not wait for its previews.
    ASSERT_TRUE(runsOver());
    ASSERT_TRUE(test::waitUntil([&] {
        for (const ImageAsset& item : library.assets.get())
            if (!item.metadata() || item.metadata()->detailsPending.value_or(false))
                return false;
        return !library.detailsPassActive();
    }));
    // Every item has its details, none has a picture yet, and the add is not summed up.
    EXPECT_TRUE(library.thumbnailsLoading);
    for (const ImageAsset& item : library.assets.get()) {
        EXPECT_EQ(item.metadata()->pixelWidth, 16);
        EXPECT_FALSE(library.thumbnailStore.hasCached(item.id()));
    }
    // Unlike the count of runs, which is back at 0 by now, this covers the pictures as well.
    EXPECT_TRUE(library.addWorkRunning());
    EXPECT_TRUE(lines.filter("VT-PHASES").isEmpty());

    gate->release();
    ASSERT_TRUE(test::waitUntil([&] { return !lines.filter("VT-PHASES").isEmpty(); }));
    for (const ImageAsset& item : library.assets.get())
        EXPECT_TRUE(library.thumbnailStore.hasCached(item.id()));
    EXPECT_FALSE(library.addWorkRunning());
    // The previews' part counts the whole pass, ended by the pictures themselves.
    const QString line = lines.filter("VT-PHASES").first();
    EXPECT_TRUE(line.contains("(4 previews)")) << line.toStdString();
    EXPECT_TRUE(line.contains("(4 read)")) << line.toStdString();
    EXPECT_TRUE(line.contains("sharpening none")) << line.toStdString();
    EXPECT_FALSE(line.contains("stopped")) << line.toStdString();
}

TEST_F(AddRunTest, AnAddOfAFewHundredFilesKeepsItsPicturesInMemoryWithinTheStoresBound)
{
    // A bound small pictures pass, so that most of them go to the spill folder.
    ThumbnailStore& store = library.thumbnailStore;
    // 16384 bytes for 301 pictures leave about 54 bytes for each, far less than a JPEG takes.
    store.memoryCeiling = 16 * 1024;
    library.load({ folder("Many", 300) }, {}, QStringLiteral("Many"));
    qint64 highest = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        // Sampled at each poll, so this is the highest value seen and not necessarily every short
        // peak.
        highest = std::max(highest, store.bytesInMemory);
        return !lines.filter("VT-PHASES").isEmpty();
    }));
    EXPECT_LE(highest, store.memoryCeiling);
    // The 300 photos and sub/deep.jpg.
    ASSERT_EQ(library.assets->size(), 301);
    for (const ImageAsset& item : library.assets.get())
        ASSERT_TRUE(library.thumbnailStore.hasCached(item.id())) << item.path().toStdString();
    // An ASSERT, because the loop below dereferences it.
    ASSERT_TRUE(store.spillFolder);

    // What the pictures hold in memory, through what the catalog keeps of them
    // and what its next save is to write, is what the account counts: every
    // other picture is in a spill file of its own, which the save links in.
    qint64 inMemory = 0;
    int spilled = 0;
    for (auto it = store.unsaved.cbegin(); it != store.unsaved.cend(); ++it) {
        // An empty file name marks a picture still in memory; its bytes must then be the ones kept
        // in children.
        if (it->file.isEmpty()) {
            EXPECT_EQ(it->data, store.children.value(it.key()));
            inMemory += it->data.size();
        } else {
            // A spilled picture leaves no bytes here, and both tables have to name the same file,
            // or the save would look for it in the wrong place.
            EXPECT_TRUE(it->data.isEmpty());
            EXPECT_EQ(store.spilled.value(it.key()), it->file);
            EXPECT_TRUE(it->file.startsWith(*store.spillFolder + QLatin1Char('/')));
            ++spilled;
        }
    }
    EXPECT_EQ(store.unsaved.size(), 301);
    // At least 201 of the 301 on disk leaves at most 100 in memory.
    EXPECT_GT(spilled, 200);
    EXPECT_LE(inMemory, store.memoryCeiling);
    // unsaved and children both list a picture held in memory, yet the store's account counts its
    // bytes once.
    EXPECT_EQ(inMemory, store.bytesInMemory);
}

// Beside one good photo, files no add can take: pipes named like media, a
// socket, the null device where the test may make one, and two names that are
// not UTF-8; each with the reason it is listed under when added loose.
struct Hostile {
    QString good;
    QStringList pipes;
    QList<MediaFormats::Skipped> special;
    QList<MediaFormats::Skipped> notText;
};

// Returns a value, so it can only use EXPECT: the ASSERT macros need a function returning void. A
// file that could not be made is reported as a failure and the setup goes on.
Hostile hostileFolder(const QString& folder)
{
    Hostile made;
    EXPECT_TRUE(QDir().mkpath(folder));
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    made.good = folder + QStringLiteral("/good.jpg");
    EXPECT_TRUE(picture.save(made.good, "JPEG"));
    const QString special = QString::fromUtf8(MediaFormats::specialFileReason);
    for (const char* name : { "pipe.jpg", "pipe.heic", "pipe.mp4", "pipe.png" }) {
        made.pipes << folder + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(test::makeFifo(made.pipes.last()));
        made.special.append({ made.pipes.last(), special });
    }
    made.special.append({ folder + QStringLiteral("/socket.jpg"), special });
    EXPECT_TRUE(test::makeSocket(made.special.last().url));
    if (test::makeNullDevice(folder + QStringLiteral("/null.jpg")))
        made.special.append({ folder + QStringLiteral("/null.jpg"), special });
    for (const QByteArray& name : { QByteArray("bad\xff\xfe.jpg"), QByteArray("caf\xe9.jpg") }) {
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        EXPECT_EQ(::close(::creat(path.constData(), 0600)), 0);
        // The row holds the decoded name, as that is the form in which the library lists the file.
        made.notText.append({ QFile::decodeName(path), QString::fromUtf8(MediaFormats::nameNotTextReason) });
    }
    return made;
}

// Sorts its own copy by path, so that two lists compare equal whatever order their rows were found
// in.
QList<MediaFormats::Skipped> sortedRows(QList<MediaFormats::Skipped> rows)
{
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
    return rows;
}

// How many items each hand-over of a load of `count` small JPEGs put into the
// catalog, under the library clock given.
QList<qsizetype> handOvers(AddRunTest& t, int count, std::function<double()> uptime)
{
    QDir(t.temp.path()).mkpath(QStringLiteral("Many"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    {
        // The picture is encoded once and the same bytes are written for each file, much cheaper
        // than encoding thousands of times.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
    }
    for (int i = 0; i < count; ++i)
        t.temp.write(QStringLiteral("Many/p%1.jpg").arg(i, 5, 10, QLatin1Char('0')), bytes);
    // Has to be in place before the load, since the hand-overs are timed by this clock.
    t.library.clock.uptime = std::move(uptime);
    QList<qsizetype> added;
    qsizetype before = 0;
    const Subscription seen = t.library.assets.subscribe(
        [&](const ImageLibrary::Items& items) {
            // Only growth is a hand-over; the list may also be published again at the same length.
            if (items.size() > before)
                added << items.size() - before;
            before = items.size();
        },
        Published<ImageLibrary::Items>::Start::skipCurrentValue);
    t.library.load({ t.temp.file(QStringLiteral("Many")) }, {}, QStringLiteral("Many"));
    EXPECT_TRUE(t.runsOver());
    EXPECT_EQ(t.library.assets->size(), count);
    return added;
}

TEST_F(AddRunTest, TheFirstBatchIsHandedOverAtOnceThenEveryTwoThousandItems)
{
    // The clock stands still, so only the count hands batches over.
    const QList<qsizetype> added = handOvers(*this, 2450, [] { return 100.0; });
    // The first batch, at least one full hand-over and the rest.
    ASSERT_GE(added.size(), 3) << added.size();
    EXPECT_LE(added.first(), FolderScan::kBatchSize);
    // Leaves out the first, checked above, and the last, which carries whatever remains. A
    // hand-over comes once 2000 items are waiting, and the batch that reaches this number may
    // carry it beyond by less than one batch.
    for (qsizetype i = 1; i + 1 < added.size(); ++i) {
        EXPECT_GE(added[i], 2000) << i;
        EXPECT_LT(added[i], 2000 + FolderScan::kBatchSize) << i;
    }
}

TEST_F(AddRunTest, ABatchWaitingASecondIsHandedOver)
{
    // Every reading of the clock is a second after the one before.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    // The counter is shared, so that copies of the function go on counting together, and atomic,
    // so that any thread may read the clock.
    const QList<qsizetype> added = handOvers(*this, 1200, [ticks] { return double(++*ticks); });
    ASSERT_FALSE(added.isEmpty());
    // A second has gone by at each look at the clock, so no batch is kept back to be joined with
    // the next, and a hand-over is never larger than one batch.
    for (qsizetype i = 0; i < added.size(); ++i)
        EXPECT_LE(added[i], FolderScan::kBatchSize) << i;
}

TEST_F(AddRunTest, LooseFilesThatAreNoPlainFilesEndTheAddAndAreListedWithTheirReasons)
{
    const Hostile made = hostileFolder(temp.file("Loose"));
    QStringList loose;
    for (const auto& rows : { made.special, made.notText })
        for (const MediaFormats::Skipped& row : rows)
            loose << row.url;
    // The one path that can be added comes last, behind everything that is refused.
    loose << made.good;

    const test::FifoWatchdog watchdog(made.pipes);
    library.add(ImageLibrary::AddRequest { {}, loose, {}, {}, false, true, false });
    ASSERT_TRUE(runsOver());
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(names(), QStringList { "Loose/good.jpg" });

    // The rows are handed to a function that may be called later, hence the optional and the wait.
    std::optional<ImageLibrary::FilesNotAdded> rows;
    library.listFilesNotAdded([&](ImageLibrary::FilesNotAdded found) { rows = found; });
    ASSERT_TRUE(test::waitUntil([&] { return rows.has_value(); }));
    EXPECT_EQ(sortedRows(rows->files), sortedRows(made.special + made.notText));
    // Every loose path but the good one is refused: 4 pipes, the socket and 2 names make 7, or 8
    // with the null device.
    EXPECT_EQ(MediaFormats::notAddedAlertText(library.skippedAlert.get(), "Trip"),
        QStringLiteral("%1 files cannot be added to “Trip”.").arg(loose.size() - 1));
}

TEST_F(AddRunTest, AnOpenedPathWithNothingThereIsListedNotAdded)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(temp.file("file.jpg"), "JPEG"));
    // QFile::link is called on the target and takes the link's name second: dangling.jpg points at
    // gone.jpg, which is never made. The link itself exists, so it is listed as an alias and not
    // as missing.
    ASSERT_TRUE(QFile::link(temp.file("gone.jpg"), temp.file("dangling.jpg")));
    const QString notFound = QString::fromUtf8(MediaFormats::notFoundReason);
    const struct {
        QString path;
        QString reason;
    } rows[] = {
        { temp.file("Nowhere/nothing.jpg"), notFound },
        // ENOTDIR: a file where a folder on the way should be.
        { temp.file("file.jpg/x.jpg"), notFound },
        { temp.file("dangling.jpg"), QString::fromUtf8(MediaFormats::aliasReason) },
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        // As the command line hands paths over: sorted into folders and files first.
        const QString good = temp.file(QStringLiteral("good%1.jpg").arg(++row));
        ASSERT_TRUE(picture.save(good, "JPEG"));
        QStringList notices;
        const Subscription watch = collectNotices(notices);
        ImageLibrary::AddRequest request;
        request.selectWhenDone = true;
        library.addSorted({ r.path, good }, request);
        // The paths are sorted before the run starts, so runsOver alone might hold too early. A
        // notice shows that the run has come to its end.
        ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
        ASSERT_TRUE(runsOver());
        EXPECT_EQ(notices.first(), QStringLiteral("1 item added."));
        EXPECT_EQ(library.assets->last().path(), good);
        // The alert speaks of the latest add only: one row in each round, although the library
        // stays the same.
        QStringList listed;
        for (const MediaFormats::Skipped& skipped : library.skippedAlert.get())
            listed << skipped.url + QStringLiteral(": ") + skipped.type;
        EXPECT_EQ(listed, QStringList { r.path + QStringLiteral(": ") + r.reason });
        EXPECT_EQ(MediaFormats::notAddedAlertText(library.skippedAlert.get(), "Trip"),
            QStringLiteral("1 file cannot be added to \u201CTrip\u201D."));
    }
    // One good file from each of the three rounds. file.jpg lies beside them but was never asked
    // for.
    EXPECT_EQ(library.assets->size(), 3);
}

TEST_F(AddRunTest, InAFolderOnlyNamesThatAreNotTextAreListed)
{
    const Hostile made = hostileFolder(temp.file("Trip"));
    const test::FifoWatchdog watchdog(made.pipes);
    library.load({ temp.file("Trip") }, {}, QStringLiteral("Trip"));
    ASSERT_TRUE(runsOver());
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(names(), QStringList { "Trip/good.jpg" });
    // Details of the photo are read by its real path.
    ASSERT_TRUE(test::waitUntil([&] { return !library.assets->first().metadata()->detailsPending; }));
    EXPECT_EQ(library.assets->first().metadata()->pixelWidth, 16);

    std::optional<ImageLibrary::FilesNotAdded> rows;
    library.listFilesNotAdded([&](ImageLibrary::FilesNotAdded found) { rows = found; });
    ASSERT_TRUE(test::waitUntil([&] { return rows.has_value(); }));
    // Pipes, the socket and the device are passed over without a row when met inside a folder;
    // added loose, the same files are listed.
    EXPECT_EQ(sortedRows(rows->files), sortedRows(made.notText));
}

TEST_F(AddRunTest, AddingWhatIsThereAlreadyAddsNothingAndRegistersNoUndo)
{
    const QString trip = folder("Trip", 2);
    library.load({ trip }, {}, QStringLiteral("Trip"));
    ASSERT_TRUE(runsOver());
    // Cleared, so that an undo found later could only come from the second add.
    library.undoAction.set(std::nullopt);

    library.add(ImageLibrary::AddRequest { { trip }, {}, {}, {}, false, true, false });
    ASSERT_TRUE(runsOver());
    // Two photos and sub/deep.jpg, as after the first load.
    EXPECT_EQ(library.assets->size(), 3);
    EXPECT_EQ(library.transientStatus.get(), "Nothing new to add: all 3 files are already in the catalog.");
    EXPECT_FALSE(library.undoAction.get());

    // A request with nothing in it still ends with a notice, but one without a count.
    library.add(ImageLibrary::AddRequest {});
    ASSERT_TRUE(runsOver());
    EXPECT_EQ(library.transientStatus.get(), "No items added");
}

TEST_F(AddRunTest, TwoAddsRunOneAfterTheOtherAndLooseFilesAreSelected)
{
    const QString a = folder("A", 2);
    const QString b = folder("B", 1);
    QStringList notices;
    const Subscription watch = collectNotices(notices);
    // Both adds are asked for without a wait between them. Their two notices show that the second
    // took its turn, where a second load would have cancelled the first.
    library.add(ImageLibrary::AddRequest { { a }, {}, QStringLiteral("A"), {}, false, true, false });
    library.add(ImageLibrary::AddRequest { {}, { temp.file("B/p0.jpg") }, {}, {}, true, true, false });
    ASSERT_TRUE(runsOver());
    EXPECT_EQ(notices, (QStringList { "3 items added.", "1 item added." }));
    EXPECT_EQ(library.folderName.get(), "A");
    // Only the loose file of the second add, none of A's three items.
    ASSERT_EQ(library.selectedIDs->size(), 1);
    EXPECT_EQ(library.assets->last().path(), temp.file("B/p0.jpg"));
    EXPECT_TRUE(library.selectedIDs->contains(library.assets->last().id()));
    // b is needed only for the files made along with it.
    Q_UNUSED(b);
}

TEST_F(AddRunTest, AStopWhileHeldEndsTheRunAndKeepsItsRootPending)
{
    const QString trip = folder("Trip", 2);
    // Held before the add is asked for, so that the run stops at a known point instead of racing
    // the test. Its access root appears during the preparation, which is how the test knows that
    // it got there.
    library.holdAdd(true);
    library.add(ImageLibrary::AddRequest { { trip }, {}, {}, {}, false, true, false });
    // The run waits at its first pause point, after preparing.
    ASSERT_TRUE(test::waitUntil([&] { return library.accessRoots().size() == 1; }));
    EXPECT_TRUE(library.assets->isEmpty());
    library.stopAdding();
    ASSERT_TRUE(runsOver());
    // The stop lifts the hold as well, so a later add does not begin paused.
    EXPECT_FALSE(library.addPaused());
    EXPECT_TRUE(library.assets->isEmpty());
    // With nothing added there is nothing to tell and nothing to undo.
    EXPECT_FALSE(library.transientStatus.get());
    EXPECT_FALSE(library.undoAction.get());
    // The folder was never listed, so its root stays pending and the add can be finished later.
    EXPECT_TRUE(library.hasUnfinishedAdd());
    EXPECT_EQ(library.unfinishedAdd.get()->pending().first().path, trip);
}

TEST_F(AddRunTest, ASecondLoadCancelsTheFirstCleanly)
{
    const QString a = folder("A", 3);
    const QString b = folder("B", 1);
    QStringList notices;
    const Subscription watch = collectNotices(notices);
    library.load({ a }, {}, QStringLiteral("A"));
    library.load({ b }, {}, QStringLiteral("B"));
    ASSERT_TRUE(runsOver());
    QStringList found = names();
    found.sort();
    EXPECT_EQ(found, (QStringList { "B/p0.jpg", "sub/deep.jpg" }));
    // Both folders have a sub/deep.jpg, which names() cannot tell apart, so the full paths are
    // checked too.
    for (const ImageAsset& item : library.assets.get())
        EXPECT_TRUE(item.path().startsWith(b)) << item.path().toStdString();
    // The cancelled load ends without a notice of its own.
    EXPECT_EQ(notices, QStringList { "2 items added." });
    EXPECT_EQ(library.folderName.get(), "B");
    // Only the second load's folder is pending or done in the record.
    ASSERT_TRUE(library.unfinishedAdd.get());
    ASSERT_EQ(library.unfinishedAdd.get()->sources.size(), 1);
    EXPECT_EQ(library.unfinishedAdd.get()->sources.first().path, b);
}

TEST_F(AddRunTest, TwoHundredMixedFilesAllGetTheirDetails)
{
    const QString ffmpeg = test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    QDir(temp.path()).mkpath("Mixed/sound");
    QDir(temp.path()).mkpath("Mixed/film");
    auto make = [&](const QStringList& arguments) {
        QProcess process;
        process.start(ffmpeg, QStringList { "-v", "error", "-y" } + arguments);
        // A time-out after a minute and a non-zero exit code both count as failure.
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    // The title is what the audio items are checked for at the end, as the width of 160 is for the
    // videos. Both files lie beside Mixed and not in it, so they are not added themselves.
    ASSERT_TRUE(make({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-metadata", "title=Tone",
        temp.file("tone.mp3") }));
    ASSERT_TRUE(make({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-pix_fmt", "yuv420p",
        temp.file("clip.mp4") }));
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // QImage chooses the encoder by the extension, and i % 4 goes through the four in turn: 40
    // files of each kind.
    const char* formats[] = { "jpg", "png", "tif", "bmp" };
    for (int i = 0; i < 160; ++i)
        ASSERT_TRUE(picture.save(temp.file(QStringLiteral("Mixed/p%1.%2").arg(i).arg(formats[i % 4]))));
    // Copies spare a start of ffmpeg for each file. With the pictures this makes 160 + 20 + 20 =
    // 200.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            QFile::copy(temp.file("tone.mp3"), temp.file(QStringLiteral("Mixed/sound/t%1.mp3").arg(i))));
        ASSERT_TRUE(
            QFile::copy(temp.file("clip.mp4"), temp.file(QStringLiteral("Mixed/film/c%1.mp4").arg(i))));
    }

    library.load({ temp.file("Mixed") }, {}, QStringLiteral("Mixed"));
    ASSERT_TRUE(runsOver());
    ASSERT_EQ(library.assets->size(), 200);
    // Details, then the audio tags that follow them.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The audio tags have a flag of their own. Idle flags alone do not prove that
            // everything was read, so the items are looked at as well.
            if (library.detailsPassActive() || work.detailsPass().audioVideo().audioInfoRunning)
                return false;
            for (const ImageAsset& item : library.assets.get()) {
                if (!item.metadata() || item.metadata()->detailsPending.value_or(false))
                    return false;
                if (item.mediaKind() == MediaKind::audio
                    && !(item.extendedMetadata() && item.extendedMetadata()->audioInfoRead()))
                    return false;
            }
            return true;
        },
        std::chrono::seconds(120)));
    for (const ImageAsset& item : library.assets.get()) {
        const std::string path = item.path().toStdString();
        if (item.mediaKind() == MediaKind::audio) {
            EXPECT_EQ(item.extendedMetadata()->title(), "Tone") << path;
        } else if (item.mediaKind() == MediaKind::video) {
            EXPECT_EQ(item.metadata()->pixelWidth, 160) << path;
        } else {
            EXPECT_EQ(item.metadata()->pixelWidth, 48) << path;
        }
    }
}

TEST_F(AddRunTest, FinishingAnAddKeepsItsFirstStartAndAddsNothingTwice)
{
    const QString a = folder("A", 2);
    const QString b = folder("B", 1);
    // This date and the later one below differ, so the start in the record tells which of the two
    // calls set it.
    library.clock.now = [] { return QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC); };
    // Held until both roots are prepared, so that the stop further down finds A and B in the
    // record.
    library.holdAdd(true);
    library.add(ImageLibrary::AddRequest { { a, b }, {}, {}, {}, false, true, false });
    ASSERT_TRUE(test::waitUntil([&] { return library.accessRoots().size() == 2; }));
    library.holdAdd(false);
    // Stopped once A's files are in: B stays pending.
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->size() >= 1; }));
    library.stopAdding();
    ASSERT_TRUE(runsOver());
    const PlistDate firstStart = library.unfinishedAdd.get()->started;
    // The stop races with the run, so anything from 1 to all 5 items may be in by now. The notice
    // at the end depends on this number.
    const qsizetype before = library.assets->size();

    library.clock.now = [] { return QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC); };
    library.finishAdding({ a, b }, {});
    // Checked before the run has ended: the record keeps its old start from the moment the add is
    // taken up again.
    EXPECT_EQ(library.unfinishedAdd.get()->started, firstStart);
    ASSERT_TRUE(runsOver());
    QStringList found = names();
    found.sort();
    // sub/deep.jpg stands here twice, once from A and once from B. A file added again would make
    // the list longer.
    EXPECT_EQ(found, (QStringList { "A/p0.jpg", "A/p1.jpg", "B/p0.jpg", "sub/deep.jpg", "sub/deep.jpg" }));
    // The notice speaks of the rest of the add (the stop may have come late).
    const QString notice = library.transientStatus->value_or(QString());
    // A has 3 files and B has 2. With 3 in before, 2 remain and the notice speaks of remaining
    // items; with all 5 in, nothing is new.
    if (before < 5) {
        EXPECT_TRUE(notice.contains(QStringLiteral(" remaining item"))) << notice.toStdString();
    } else {
        EXPECT_TRUE(notice.startsWith(QStringLiteral("Nothing new to add"))) << notice.toStdString();
    }
    // No root is pending any more, yet the record remains with its start: it is cleared by a save,
    // not by the end of a run.
    EXPECT_FALSE(library.hasUnfinishedAdd());
    EXPECT_EQ(library.unfinishedAdd.get()->started, firstStart);

    // With no record at all, the record starts now.
    ImageLibrary fresh;
    // A library passes its add commands on only while a CatalogWork for it is alive.
    CatalogWork freshWork(fresh);
    fresh.clock.now = [] { return QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC); };
    fresh.finishAdding({ b }, {});
    EXPECT_EQ(fresh.unfinishedAdd.get()->started,
        PlistDate::fromDateTime(QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC)));
    // Ends the run just started, before the work and the library it uses are destroyed.
    fresh.stopAdding();
}

TEST_F(AddRunTest, TheUsersStopMarksWhatWasLeftUndone)
{
    // No run takes place here: the state of an add that has found its files and is reading their
    // details is put together by hand.
    ImageLibrary::Items items;
    for (int i = 0; i < 3; ++i) {
        ImageAsset item(QUuid::createUuid(), QStringLiteral("/nowhere/%1.jpg").arg(i), "jpg");
        AssetMetadata light;
        light.detailsPending = true;
        item.setMetadata(light);
        items << item;
    }
    library.assets.set(items);
    library.missingIDs.set({ items[2].id() });
    // Stands for the work in progress; the diagnostic line below says "while reading details"
    // because of it.
    library.addStage.set(AddStage::details);
    library.stopAddingByUser(QStringLiteral("test"));
    // Three unread, two without a picture (the missing one is not counted).
    EXPECT_EQ(library.transientStatus.get(),
        "Adding stopped: 2 previews not made and details of 3 items not read. Select them and choose Rebuild "
        "to "
        "finish them.");
    // The missing item is among these, although the count of previews leaves it out.
    EXPECT_EQ(library.stoppedIDs.size(), 3);
    EXPECT_EQ(library.unreadStoppedIDs().size(), 3);
    // Back to none, which is why the second stop below finds nothing to end.
    EXPECT_EQ(library.addStage.get(), AddStage::none);
    ASSERT_FALSE(lines.filter("VT-ADDWORK stopped by the user (test) while reading details").isEmpty());
    EXPECT_TRUE(lines.filter("VT-ADDWORK stopped by the user").first().contains("finding had ended"));

    // Nothing runs: a second stop does nothing.
    library.transientStatus.set(std::nullopt);
    library.stopAddingByUser(QStringLiteral("again"));
    EXPECT_FALSE(library.transientStatus.get());
}

// While an add lists a folder, the preview copies know its drive is busy.
TEST_F(AddRunTest, TheWalksTellThePreviewCopiesWhichDriveTheyList)
{
    const QString trip = folder("Trip", 1);
    // Keeps the functions that are in place, so that the ones set below can call them and the
    // preview copies are still told.
    const ScanStream::Listing installed = work.addRun().listing;
    ASSERT_TRUE(installed.started && installed.ended);
    // The walk may report from another thread, so the list is guarded wherever it is touched.
    std::mutex lock;
    QStringList seen;
    // Joins the word and the number of listings counted on that drive at this moment, giving
    // "started 1" for example.
    auto note = [&](const QString& what, const QString& drive) {
        std::lock_guard guard(lock);
        seen << what + QString::number(PreviewCopy::shared().listingNow(drive));
    };
    work.addRun().listing.started = [&, installed](const QString& drive) {
        // Called first, so that the number noted afterwards includes this change: 1 after the
        // start, 0 after the end.
        installed.started(drive);
        note("started ", drive);
    };
    work.addRun().listing.ended = [&, installed](const QString& drive) {
        installed.ended(drive);
        note("ended ", drive);
    };
    library.load({ trip }, {}, QStringLiteral("Trip"));
    ASSERT_TRUE(runsOver());
    std::lock_guard guard(lock);
    // A single pair, although the folder has a subfolder: both are walked within one listing.
    EXPECT_EQ(seen, (QStringList { "started 1", "ended 0" }));
}

// The catalog's work hands the library's add commands to its add run, and takes
// them back when it goes, before the library does.
TEST(AddRunWiringTest, TheCatalogsWorkHandsTheAddCommandsOverWhileItLives)
{
    ImageLibrary library;
    {
        // The inner block ends the work's life while the library lives on.
        CatalogWork work(library);
        library.holdAdd(true);
        EXPECT_TRUE(library.addPaused());
        EXPECT_TRUE(work.addRun().addPaused());
        library.holdAdd(false);
        EXPECT_FALSE(work.addRun().addPaused());
    }
    // With the work gone nobody takes the command, so the library does not report itself paused.
    library.holdAdd(true);
    EXPECT_FALSE(library.addPaused());
    library.load({ QStringLiteral("/nowhere") }, {}, QStringLiteral("Gone"));
    // The load must not leave the scanning flag up, as no run would ever take it down.
    EXPECT_FALSE(library.isScanning.get());
    EXPECT_EQ(library.scanRunning(), 0);
    std::optional<ImageLibrary::FilesNotAdded> rows;
    library.listFilesNotAdded([&](ImageLibrary::FilesNotAdded found) { rows = found; });
    // Checked without a wait: with no work the function is called before listFilesNotAdded
    // returns, with an empty list, so a caller still gets its answer.
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->files.isEmpty());
}

} // namespace
} // namespace vt
