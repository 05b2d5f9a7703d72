/*
 * Checks how the map's pin coordinator obtains and keeps the pictures of its pins: how many
 * fetches run at once, what follows a failure, how turns are applied and cached, and what a late
 * answer may still touch. A Rig shows pins by setting latestPins and applying the state, upon
 * which the coordinator calls the rig's fetchThumbnail. That hook only queues the request, and
 * answer() runs the queued callback later, so a test decides the order and outcome of the fetches.
 */
#include "FakeMapClock.h"

#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/MapSessionMemory.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vt {
namespace {

PhotoPin pin(double latitude, double longitude)
{
    PhotoPin p;
    p.id = QUuid::createUuid();
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

QImage picture(int w = 30, int h = 20)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A coordinator whose fetches wait until the test answers them.
struct Rig {
    // The order of these members matters: the motion is built from the clock and the coordinator
    // from the motion, and destruction runs the other way round.
    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    MapMotion motion { clock };
    std::unique_ptr<MapPinCoordinator> co = std::make_unique<MapPinCoordinator>(motion);
    QList<std::pair<QUuid, MapPinCoordinator::PictureDone>> asked;
    int changes = 0;

    Rig()
    {
        // The remembered region is shared by the whole process, so it is cleared before the
        // coordinator can see what an earlier test left. The hooks are set before mapCreated() for
        // the same reason of order: the coordinator has them from its first work on.
        MapSessionMemory::region().reset();
        motion.setViewSize({ 800, 600 });
        co->thumbnailBelow = [] { return false; };
        co->annotationsChanged = [this] { ++changes; };
        co->fetchThumbnail = [this](const QUuid& id, MapPinCoordinator::PictureDone done) {
            asked.append({ id, std::move(done) });
        };
        co->mapCreated();
    }
    void show(const QList<PhotoPin>& pins)
    {
        co->latestPins = pins;
        co->applyState();
    }
    void answer(int i, std::optional<QImage> image)
    {
        // The callback is copied out of the list first. Answering can start the next fetch, which
        // appends to asked and may move its elements while the callback is still running.
        MapPinCoordinator::PictureDone done = asked.at(i).second;
        done(std::move(image));
    }
    // Returns null when no annotation has the id. Look the annotation up again after showing other
    // pins instead of keeping the pointer.
    const MapPinCoordinator::Annotation* annotation(const QUuid& id) const
    {
        for (const MapPinCoordinator::Annotation& a : co->annotations())
            if (a.pinID == id)
                return &a;
        return nullptr;
    }
};

TEST(MapPinPicturesTest, AtMostFourFetchesRunAndEachFinishedOneStartsTheNext)
{
    Rig rig;
    QList<PhotoPin> pins;
    for (int i = 0; i < 10; ++i)
        pins.append(pin(40 + i * 0.01, 8));
    rig.show(pins);
    ASSERT_EQ(rig.asked.size(), 4);
    EXPECT_EQ(rig.co->inFlightFetches.size(), 4);
    // Fetches start in the order of the pins, which is what lets the tests use a pin's index as
    // the index of its request.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.asked.at(i).first, pins.at(i).id);
    rig.answer(0, picture());
    ASSERT_EQ(rig.asked.size(), 5);
    EXPECT_EQ(rig.asked.last().first, pins.at(4).id);
    ASSERT_TRUE(rig.annotation(pins.at(0).id)->thumbnail);
    EXPECT_EQ(rig.annotation(pins.at(0).id)->thumbnail->size(), QSize(30, 20));
    // Answering the rest in any order fetches every pin once.
    for (int i = 1; i < 10; ++i)
        rig.answer(i, i % 3 == 0 ? std::nullopt : std::optional<QImage>(picture()));
    EXPECT_EQ(rig.asked.size(), 10);
    EXPECT_TRUE(rig.co->inFlightFetches.isEmpty());
    EXPECT_EQ(rig.co->failedFetches.size(), 3);
    // Applying the same pins again asks for nothing.
    rig.show(pins);
    EXPECT_EQ(rig.asked.size(), 10);
}

TEST(MapPinPicturesTest, APinThatFailedIsAskedAgainOnlyAfterItLeftTheMap)
{
    Rig rig;
    const PhotoPin a = pin(47, 8);
    const PhotoPin b = pin(48, 9);
    rig.show({ a, b });
    rig.answer(0, std::nullopt);
    rig.answer(1, picture());
    rig.show({ a, b });
    EXPECT_EQ(rig.asked.size(), 2);
    // Showing b alone makes the coordinator forget that a failed. When a returns it is asked for
    // once more, while b, which has its picture, is not: three requests in all.
    rig.show({ b });
    rig.show({ a, b });
    ASSERT_EQ(rig.asked.size(), 3);
    EXPECT_EQ(rig.asked.last().first, a.id);
}

TEST(MapPinPicturesTest, PicturesAreTurnedOnceAndUnturnedForWholeTurns)
{
    struct Case {
        int turns;
        QSize shown;
    };
    // Turns are quarter turns, so an odd count swaps 30 x 20 to 20 x 30 and a half turn keeps the
    // size. Both 4 and -4 leave no remainder by 4 and must behave like 0.
    const Case cases[] = { { 0, { 30, 20 } }, { 4, { 30, 20 } }, { -4, { 30, 20 } }, { 1, { 20, 30 } },
        { -1, { 20, 30 } }, { 2, { 30, 20 } } };
    for (const Case& c : cases) {
        Rig rig;
        PhotoPin p = pin(47, 8);
        p.turns = c.turns;
        p.thumbnail = picture();
        rig.show({ p });
        EXPECT_TRUE(rig.asked.isEmpty()); // it brought its picture
        const MapPinCoordinator::Annotation* a = rig.annotation(p.id);
        ASSERT_TRUE(a && a->thumbnail);
        EXPECT_EQ(a->thumbnail->size(), c.shown) << c.turns;
        if (c.turns % 4 == 0) {
            // Equal cache keys mean both images share the same data, so the picture was passed on
            // without being copied or redrawn.
            EXPECT_EQ(a->thumbnail->cacheKey(), p.thumbnail->cacheKey());
        }
        // The same picture applied again is the cached turned one.
        const qint64 first = a->thumbnail->cacheKey();
        // The new name makes the pin differ from the one already shown while its picture stays the
        // same.
        p.name = QStringLiteral("renamed.jpg");
        rig.show({ p });
        EXPECT_EQ(rig.annotation(p.id)->thumbnail->cacheKey(), first) << c.turns;
    }
}

TEST(MapPinPicturesTest, APictureThatArrivesAtOnceOrTooLateIsHandledSafely)
{
    Rig rig;
    // A picture from the memory cache comes back within the request.
    rig.co->fetchThumbnail = [](const QUuid&, MapPinCoordinator::PictureDone done) { done(picture()); };
    QList<PhotoPin> pins;
    // Six pins are more than the four fetches allowed at once, so the last two get pictures only
    // if a fetch that finishes inside its own request frees its place.
    for (int i = 0; i < 6; ++i)
        pins.append(pin(10 + i, 10));
    rig.show(pins);
    EXPECT_EQ(rig.co->lastThumbByID.size(), 6);
    for (const PhotoPin& p : pins)
        EXPECT_TRUE(rig.annotation(p.id)->thumbnail);
    // A fetch that ends after the coordinator is gone does nothing.
    Rig late;
    late.show({ pin(1, 1) });
    MapPinCoordinator::PictureDone done = late.asked.first().second;
    // The callback outlives the coordinator here, so it must notice that its owner is gone before
    // it touches anything.
    late.co.reset();
    done(picture());
    EXPECT_EQ(late.asked.size(), 1);
}

TEST(MapPinPicturesTest, APinGoneBeforeItsPictureKeepsThePictureOnlyInMemory)
{
    Rig rig;
    const PhotoPin a = pin(47, 8);
    const PhotoPin b = pin(48, 9);
    rig.show({ a, b });
    // Only the same set of pins keeps the remembered pictures; b's picture
    // arrives while only a is shown.
    rig.co->latestPins = { a };
    // Request 1 is b's. latestPins was changed without applyState(), so b's annotation still
    // exists and can be checked for having received no picture.
    rig.answer(1, picture());
    EXPECT_TRUE(rig.co->lastThumbByID.contains(b.id));
    EXPECT_FALSE(rig.annotation(b.id)->thumbnail);
}

} // namespace
} // namespace vt
