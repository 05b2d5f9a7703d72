/*
 * Checks the queueing of grid thumbnails: DecodeGate limits how many decodes run at once,
 * GridDecodeService joins requests for the same key and passes them through the gate, and
 * ThumbnailProgress reports on a batch. HeldDecodes replaces the decoding, so a test decides when
 * and in which order decodes end. A finished decode answers its callers at once but gives its slot
 * back on a later turn of the main loop, so the tests call settle before they look at what starts
 * next.
 */
#include "previews/GridDecodeService.h"

#include "library/ImageLibrary.h"
#include "previews/CatalogPictures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vt {
namespace {

ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

// Decodes that wait until the test hands them their pictures.
struct HeldDecodes {
    // Keeps every decode ever started, in order, while pending loses those that have ended.
    QList<QString> started;
    QList<std::pair<QString, GridDecodeService::PictureDone>> pending;

    // The service keeps a pointer to this object and must start no decode after it is gone.
    void install(GridDecodeService& service)
    {
        service.decode
            = [this](CatalogPictures&, const ImageAsset& asset, double, GridDecodeService::PictureDone done) {
                  started << asset.path();
                  pending.append({ asset.path(), std::move(done) });
              };
    }
    void finish(const QString& path, const QImage& image)
    {
        // Takes the oldest decode of the path. This matters when a cancelled decode and its
        // successor are pending for the same one.
        for (qsizetype i = 0; i < pending.size(); ++i)
            if (pending[i].first == path) {
                // Taken off the list before it is called, so the callback finds the list already
                // up to date if it leads to another decode.
                auto done = pending.takeAt(i).second;
                done(image);
                return;
            }
        FAIL() << "no decode of " << path.toStdString();
    }
};

// The second turn gives work that was posted during the first one a chance to run.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(DecodeGateTest, NewestWaiterFirstAndCeilings)
{
    DecodeGate gate(1);
    QStringList order;
    gate.acquire([&](bool) { order << "held"; });
    gate.acquire([&](bool granted) { order << (granted ? "A" : "A cancelled"); });
    gate.acquire([&](bool granted) { order << (granted ? "B" : "B cancelled"); });
    // The freed slot goes straight to B, the newest waiter, so the active count stays at 1 while A
    // goes on waiting.
    gate.release();
    EXPECT_EQ(order, (QStringList { "held", "B" }));
    EXPECT_EQ(gate.active(), 1);

    DecodeGate low(4);
    low.setMaxConcurrent(0);
    // The ceiling is held at 1 or more. With 0 no waiter would ever be let in.
    EXPECT_EQ(low.maxConcurrent(), 1);
    low.setMaxConcurrent(-3);
    EXPECT_EQ(low.maxConcurrent(), 1);

    // Raising 2 → 4 with five waiters starts the two newest at once.
    DecodeGate raise(2);
    QStringList started;
    for (int i = 0; i < 7; ++i)
        raise.acquire([&started, i](bool granted) {
            if (granted)
                started << QString::number(i);
        });
    EXPECT_EQ(started, (QStringList { "0", "1" }));
    raise.setMaxConcurrent(4);
    // 0 and 1 run and 2 to 6 wait. The two new slots go to 6 and then 5, newest first.
    EXPECT_EQ(started, (QStringList { "0", "1", "6", "5" }));
    EXPECT_EQ(raise.active(), 4);

    // Lowering 8 → 2 with 8 running: nothing new starts until fewer than 2 run.
    DecodeGate lower(8);
    for (int i = 0; i < 8; ++i)
        lower.acquire([](bool) {});
    bool late = false;
    lower.acquire([&](bool granted) { late = granted; });
    lower.setMaxConcurrent(2);
    for (int i = 0; i < 6; ++i)
        lower.release();
    EXPECT_FALSE(late);
    // Of 8 running, 6 have ended. The 2 left fill the new ceiling, so the waiter has to wait for
    // one more to end.
    EXPECT_EQ(lower.active(), 2);
    lower.release();
    EXPECT_TRUE(late);
    EXPECT_EQ(lower.active(), 2);
}

TEST(GridDecodeServiceTest, FourAtOnceTheFifthWhenOneEnds)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    GridDecodeService service;
    service.gate().setMaxConcurrent(4);
    HeldDecodes held;
    held.install(service);
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        service.image(path + "#256", itemAt(path), 256, pictures, [&](std::optional<QImage>) { ++answered; });
    }
    EXPECT_EQ(held.started.size(), 4);
    held.finish("/p/0.jpg", QImage(4, 4, QImage::Format_RGB32));
    // The caller has its picture as soon as the decode ends, before the slot is free again.
    EXPECT_EQ(answered, 1);
    // The slot comes back on a later turn of the main loop.
    EXPECT_EQ(held.started.size(), 4);
    settle();
    EXPECT_EQ(held.started.size(), 5);
    EXPECT_EQ(held.started.last(), QStringLiteral("/p/4.jpg"));
}

TEST(GridDecodeServiceTest, OneDecodePerKeyAndTheSamePictureForAll)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    GridDecodeService service;
    HeldDecodes held;
    held.install(service);
    const ImageAsset item = itemAt("/p/same.jpg");
    std::optional<QImage> first, second;
    service.image("k", item, 256, pictures, [&](std::optional<QImage> image) { first = image; });
    service.image("k", item, 256, pictures, [&](std::optional<QImage> image) { second = image; });
    EXPECT_EQ(held.started.size(), 1);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    held.finish("/p/same.jpg", picture);
    ASSERT_TRUE(first && second);
    // QImage copies have the same cacheKey as long as they share their pixels, so both callers
    // hold the result of one decode.
    EXPECT_EQ(first->cacheKey(), second->cacheKey());
    EXPECT_FALSE(service.inFlight("k"));
    settle();
}

TEST(GridDecodeServiceTest, CancelledWhileWaitingGivesNothingAndANewRequestStartsAfresh)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    GridDecodeService service;
    // With a single slot the busy decode blocks the gate, so the requests for w are still waiting
    // when they are cancelled.
    service.gate().setMaxConcurrent(1);
    HeldDecodes held;
    held.install(service);
    service.image("busy", itemAt("/p/busy.jpg"), 256, pictures, [](std::optional<QImage>) {});
    int nothing = 0;
    const ImageAsset waiting = itemAt("/p/wait.jpg");
    service.image("w", waiting, 256, pictures, [&](std::optional<QImage> image) { nothing += !image; });
    service.image("w", waiting, 256, pictures, [&](std::optional<QImage> image) { nothing += !image; });
    service.cancel("w");
    // Cancelling answers both joined requests at once, each with an empty image, and takes their
    // waiter out of the gate.
    EXPECT_EQ(nothing, 2);
    EXPECT_EQ(service.gate().waiting(), 0);

    std::optional<QImage> fresh;
    service.image("w", waiting, 256, pictures, [&](std::optional<QImage> image) { fresh = image; });
    EXPECT_TRUE(service.inFlight("w"));
    held.finish("/p/busy.jpg", QImage(2, 2, QImage::Format_RGB32));
    settle();
    // Two starts, busy and the fresh request: the cancelled one never reached the decoder.
    ASSERT_EQ(held.started.size(), 2);
    held.finish("/p/wait.jpg", QImage(3, 3, QImage::Format_RGB32));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->width(), 3);
    settle();
    // Every slot is back, so the cancelled waiter has not left one taken.
    EXPECT_EQ(service.gate().active(), 0);
}

TEST(GridDecodeServiceTest, TheLateEndOfACancelledDecodeLeavesTheNewEntry)
{
    ImageLibrary library;
    CatalogPictures pictures(library);
    GridDecodeService service;
    HeldDecodes held;
    held.install(service);
    const ImageAsset item = itemAt("/p/a.jpg");
    std::optional<QImage> old;
    service.image("a", item, 256, pictures, [&](std::optional<QImage> image) { old = image; });
    // A running decode is not stopped. Cancelling only frees the key, so the next request starts a
    // second decode instead of joining the first.
    service.cancel("a"); // already decoding: it finishes
    service.image("a", item, 256, pictures, [](std::optional<QImage>) {});
    ASSERT_EQ(held.started.size(), 2);
    held.finish("/p/a.jpg", QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(old.has_value());
    // The first decode ended while a newer entry stood under its key. It must leave that entry
    // alone, or the second request would no longer count as in flight.
    EXPECT_TRUE(service.inFlight("a"));
    held.finish("/p/a.jpg", QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(service.inFlight("a"));
    settle();
}

TEST(ThumbnailProgressTest, BeginTickAndFinish)
{
    ThumbnailProgress progress;
    std::optional<PreviewKind> next;
    int resets = 0;
    progress.takeSecond = [&] { return next; };
    progress.resetWork = [&] { ++resets; };
    // An empty batch does not start anything: no loading state, no ticker and no reset of the work
    // counters.
    progress.begin(0);
    EXPECT_FALSE(progress.loading.get());
    EXPECT_FALSE(progress.tickerRunning());
    EXPECT_EQ(resets, 0);

    progress.begin(10);
    EXPECT_TRUE(progress.loading.get());
    EXPECT_EQ(progress.total.get(), 10);
    EXPECT_TRUE(progress.tickerRunning());
    EXPECT_EQ(resets, 1);
    // The kind stays empty until the first tick asks takeSecond for it.
    EXPECT_FALSE(progress.kind.get());
    next = PreviewKind::loading;
    // Ticks are called by hand, so the test does not depend on the ticker's timing.
    progress.tick();
    EXPECT_EQ(progress.kind.get(), PreviewKind::loading);
    // A second without labelled work keeps the shown kind.
    next.reset();
    progress.tick();
    EXPECT_EQ(progress.kind.get(), PreviewKind::loading);

    progress.finish(4);
    EXPECT_FALSE(progress.loading.get());
    // The batch may end short of its total: done takes the 4 it is given and total stays at 10.
    EXPECT_EQ(progress.done.get(), 4);
    EXPECT_EQ(progress.total.get(), 10);
    EXPECT_FALSE(progress.kind.get());
    EXPECT_FALSE(progress.tickerRunning());
    next = PreviewKind::creating;
    // A tick that comes after the end must not bring a label back, even though takeSecond now
    // offers one.
    progress.tick();
    EXPECT_FALSE(progress.kind.get());
}

} // namespace
} // namespace vt
