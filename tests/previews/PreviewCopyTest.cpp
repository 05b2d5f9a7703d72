/*
 * Tests the copying of photos from network drives into a per-run folder, and how thumbnail
 * requests end when cancelled or when a drive does not answer. The files lie in a local temporary
 * folder, and a replaced drive test makes them count as networked. A hook called once a copy has
 * its turn lets a test park copying threads, so the limit on readers per drive can be seen through
 * the reading count. The thumbnail tests use a maker that blocks until released, or call the
 * static maker directly.
 */
#include "previews/PreviewCopy.h"

#include "previews/ThumbnailService.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// A copier that takes every path for one on a network drive.
struct NetworkCopier {
    PreviewCopy copier;
    NetworkCopier()
    {
        copier.onNetworkDrive = [](const QString&) { return true; };
    }
};

TEST(PreviewCopyTest, OnlyNetworkFilesOfTheCopiedKinds)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("IMG_1.JPG", QByteArray(3000, 'j')));
    ASSERT_TRUE(folder.write("scan.tif", QByteArray(10, 't')));
    PreviewCopy local;
    local.onNetworkDrive = [](const QString&) { return false; };
    EXPECT_FALSE(local.local(folder.file("IMG_1.JPG")));

    NetworkCopier network;
    // This copier takes the path for a network one, so only the file's kind can explain the
    // refusal.
    EXPECT_FALSE(network.copier.local(folder.file("scan.tif")));
    const auto copy = network.copier.local(folder.file("IMG_1.JPG"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).fileName(), QStringLiteral("IMG_1.JPG"));
    // The copy keeps the photo's name and gets a folder of its own directly below the run folder.
    // remove() has to take that folder away too, not just the file.
    const QString own = QFileInfo(*copy).absolutePath();
    // The copy was made by another PreviewCopy object, yet it must lie below the run folder that
    // shared() reports.
    EXPECT_EQ(QFileInfo(own).absolutePath(), PreviewCopy::shared().runFolder());
    EXPECT_TRUE(QFileInfo(PreviewCopy::shared().runFolder()).fileName().startsWith("VT-Previews-"));
    QFile file(*copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(3000, 'j'));
    PreviewCopy::remove(*copy);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(network.copier.readingNow(driveRoot(folder.file("IMG_1.JPG"))), 0);
}

// Copies of the held files keep their turn until the test lets them go.
struct Holds {
    std::mutex lock;
    std::condition_variable changed;
    QSet<QString> held;

    void hold(PreviewCopy& copier)
    {
        // The wait happens inside the hook, on the copying thread, so a parked copy still counts
        // in readingNow(). A path that is not in held passes straight through.
        copier.turnTaken = [this](const QString& path) {
            std::unique_lock guard(lock);
            changed.wait(guard, [&] { return !held.contains(path); });
        };
    }
    void release(const QString& path)
    {
        // Several copies can wait here for different paths. Waking just one could wake a copy
        // whose path is still held, and the released one would sleep on.
        std::lock_guard guard(lock);
        held.remove(path);
        changed.notify_all();
    }
};

struct HeldCopy {
    QString path;
    std::optional<QString> copy;
    // Set after copy is written, so a test that has seen true may read copy even before the thread
    // is joined.
    std::atomic_bool done = false;
    std::thread thread;

    void start(PreviewCopy& copier, const QString& file)
    {
        path = file;
        // The thread writes to this object and uses the copier by reference, so both must stay in
        // place until finish(). Destroying a std::thread that is still joinable ends the program.
        thread = std::thread([this, &copier, file] {
            copy = copier.copy(file, nullptr);
            done = true;
        });
    }
    void finish(Holds& holds)
    {
        // The release has to come before the join, or a parked copy would never return. For a path
        // that was not held it changes nothing.
        holds.release(path);
        thread.join();
        if (copy)
            PreviewCopy::remove(*copy);
    }
};

TEST(PreviewCopyTest, TwoReadersPerDriveAndOneWhileListing)
{
    NetworkCopier network;
    PreviewCopy& copier = network.copier;
    Holds holds;
    holds.hold(copier);
    test::TempFolder folder;
    const QString key = driveRoot(folder.path());
    ASSERT_TRUE(folder.write("plain.jpg", QByteArray(10, 'a')));
    HeldCopy one, two, three;
    for (const char* name : { "one.jpg", "two.jpg" }) {
        ASSERT_TRUE(folder.write(QString::fromLatin1(name), QByteArray(10, 'h')));
        // Filled before any copying thread starts, so it needs no lock here.
        holds.held.insert(folder.file(QString::fromLatin1(name)));
    }
    one.start(copier, folder.file("one.jpg"));
    two.start(copier, folder.file("two.jpg"));
    // Both held copies must have their turns before the third starts, or plain.jpg could take a
    // free turn and finish.
    ASSERT_TRUE(test::waitUntil([&] { return copier.readingNow(key) == 2; }));
    three.start(copier, folder.file("plain.jpg"));
    EXPECT_FALSE(test::waitUntil([&] { return three.done.load(); }, std::chrono::milliseconds(400)));
    one.finish(holds);
    ASSERT_TRUE(test::waitUntil([&] { return three.done.load(); }));
    EXPECT_TRUE(three.copy);
    three.finish(holds);

    // While a folder on the drive is listed, one copy at a time; the end of the
    // listing lets the next one go at once.
    copier.listingStarted(key);
    HeldCopy four;
    // two.jpg still holds its turn, so with a limit of one this copy must wait. Once the listing
    // ends the limit is two again and it runs beside two.jpg.
    four.start(copier, folder.file("plain.jpg"));
    EXPECT_FALSE(test::waitUntil([&] { return four.done.load(); }, std::chrono::milliseconds(400)));
    copier.listingEnded(key);
    ASSERT_TRUE(test::waitUntil([&] { return four.done.load(); }));
    four.finish(holds);
    two.finish(holds);
    EXPECT_TRUE(one.copy && two.copy);
    EXPECT_EQ(copier.readingNow(key), 0);
    copier.listingEnded(QStringLiteral("/never-started"));
}

TEST(PreviewCopyTest, AStoppedCopyLeavesNothingAndFreesItsTurn)
{
    NetworkCopier network;
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("big.jpg", QByteArray(4 * PreviewCopy::kChunk, 'b')));
    std::atomic_bool stop = true;
    EXPECT_FALSE(network.copier.copy(folder.file("big.jpg"), &stop));
    EXPECT_EQ(network.copier.readingNow(driveRoot(folder.file("big.jpg"))), 0);
    const QDir run(PreviewCopy::shared().runFolder());
    // The run folder is shared by the tests of this process, so it is empty only if earlier copies
    // were removed as well.
    EXPECT_TRUE(run.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // After the end of the run nothing is copied.
    network.copier.endOfRun();
    stop = false;
    // stop is false by now, so only endOfRun() can explain the refusal.
    EXPECT_FALSE(network.copier.copy(folder.file("big.jpg"), &stop));
}

TEST(ThumbnailServiceCancelTest, ACancelledWaiterGivesNothingAndNotesNoFailure)
{
    ThumbnailService service;
    std::atomic_bool release = false;
    service.maker = [&](const ThumbnailService::Request&, bool* failed) {
        // With one slot, this keeps "busy" active and "waiting" in the queue until the test sets
        // release.
        while (!release)
            std::this_thread::yield();
        *failed = true;
        return std::optional<ThumbnailService::Result>();
    };
    service.setMaxConcurrent(1);
    service.generate("busy", 64, false, [](std::optional<ThumbnailService::Result>) {});
    std::atomic_bool answered = false;
    const auto ticket
        = service.generate("waiting", 64, false, [&](std::optional<ThumbnailService::Result> result) {
              EXPECT_FALSE(result);
              answered = true;
          });
    ASSERT_TRUE(test::waitUntil([&] { return service.waiting() == 1; }));
    service.cancel(ticket);
    // Checked without waiting: cancel() must have answered the waiter by the time it returns, and
    // must leave the active request alone.
    EXPECT_TRUE(answered.load());
    EXPECT_EQ(service.waiting(), 0);
    EXPECT_EQ(service.active(), 1);
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return service.active() == 0; }));
    EXPECT_TRUE(service.takeDecodeFailure("busy"));
    EXPECT_FALSE(service.takeDecodeFailure("waiting"));
}

TEST(ThumbnailServiceCancelTest, AFileOnAnUnansweringDriveIsNoFailure)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("lost.jpg", "not read"));
    // Starts as true, so the test passes only if make() itself writes false.
    bool failed = true;
    const auto unreachable = [](const QString&) { return true; };
    EXPECT_FALSE(
        ThumbnailService::make({ folder.file("lost.jpg"), 64, true, nullptr, unreachable }, &failed));
    EXPECT_FALSE(failed);
}

} // namespace
} // namespace vt
