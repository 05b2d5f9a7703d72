#include "platform/ui/VideoFramePictures.h"
#include "platform/MainDelivery.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <mutex>
#include <semaphore>

namespace vt {
namespace {

using test::waitUntil;

QVideoFrame frameOf(int side, QVideoFrame::RotationAngle rotation = QVideoFrame::Rotation0)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(side, side), QVideoFrameFormat::Format_BGRA8888));
    frame.setRotationAngle(rotation);
    return frame;
}

// What the maker was handed and what came out, each picture the size of its
// frame. The maker waits for the test's word when held, as a slow conversion would.
struct Made {
    std::mutex mutex;
    QList<QSize> handed;
    QList<QSize> bounds;
    QList<bool> onMain;
    QList<QSize> pictures;
    QList<int> turns;
    std::counting_semaphore<100> go { 0 };
    bool hold = false;
    int handedCount()
    {
        std::lock_guard lock(mutex);
        return int(handed.size());
    }
};

struct VideoFramePicturesTest : ::testing::Test {
    Made made;
    VideoFramePictures pictures { nullptr, [this](const QVideoFrame& frame, const QSize& bounds) {
                                     {
                                         std::lock_guard lock(made.mutex);
                                         made.handed.append(frame.size());
                                         made.bounds.append(bounds);
                                         made.onMain.append(MainDelivery::isMainThread());
                                     }
                                     if (made.hold)
                                         made.go.acquire();
                                     QImage picture(frame.size(), QImage::Format_RGB32);
                                     picture.fill(Qt::gray);
                                     return picture;
                                 } };
    void SetUp() override
    {
        QObject::connect(
            &pictures, &VideoFramePictures::pictureMade, [this](const QImage& picture, int turns) {
                made.pictures.append(picture.size());
                made.turns.append(turns);
            });
    }
};

// Nothing is made inside the sink's call nor on the window thread; while one
// picture is being made, the frames that come are not converted but the latest,
// which is made next, as stored, at the bounds of then, its turn told beside it.
TEST_F(VideoFramePicturesTest, OnlyTheLatestFrameIsMadeOnTheWorkerWhileOneIsBeingMade)
{
    made.hold = true;
    pictures.setBounds(QSize(8, 8));
    pictures.sink()->setVideoFrame(frameOf(10));
    ASSERT_TRUE(waitUntil([&] { return made.handedCount() == 1; }));
    pictures.sink()->setVideoFrame(frameOf(20, QVideoFrame::Rotation180));
    pictures.setBounds(QSize(16, 16));
    pictures.sink()->setVideoFrame(frameOf(30, QVideoFrame::Rotation90));
    made.go.release(2);
    ASSERT_TRUE(waitUntil([&] { return made.pictures.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(made.handed, (QList<QSize> { QSize(10, 10), QSize(30, 30) })) << "a frame passed over was made";
    EXPECT_EQ(made.bounds, (QList<QSize> { QSize(8, 8), QSize(16, 16) }));
    EXPECT_EQ(made.onMain, (QList<bool> { false, false }));
    EXPECT_EQ(made.pictures, (QList<QSize> { QSize(10, 10), QSize(30, 30) }));
    EXPECT_EQ(made.turns, (QList<int> { 0, 1 }));
    const VideoFramePictures::Counts counts = pictures.counts();
    EXPECT_EQ(counts.framesIn, 3);
    EXPECT_EQ(counts.converted, 2);
    EXPECT_EQ(counts.shown, 2);
    EXPECT_EQ(counts.convertedOnMainThread, 0);
    EXPECT_EQ(counts.pixelsConverted, 10 * 10 + 30 * 30);
}

// New bounds make the latest frame again (a paused video drawn at another
// size), unless they moved by a pixel or two.
TEST_F(VideoFramePicturesTest, TheLatestFrameIsMadeAgainWhenTheBoundsChangeByMoreThanTwoPixels)
{
    pictures.setBounds(QSize(100, 50));
    pictures.sink()->setVideoFrame(frameOf(40));
    ASSERT_TRUE(waitUntil([&] { return made.pictures.size() == 1; }));
    pictures.setBounds(QSize(102, 49));
    pictures.setBounds(QSize(200, 100));
    ASSERT_TRUE(waitUntil([&] { return made.pictures.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(made.bounds, (QList<QSize> { QSize(100, 50), QSize(200, 100) }));
}

// Stopping forgets the frame waiting and drops the picture being made, also
// when taking starts again before it is done (another video in the same
// player), and keeps none while stopped; an invalid frame is never made.
TEST_F(VideoFramePicturesTest, NoFrameIsShownFromBeforeAStopNorWhileStoppedNorAnInvalidOne)
{
    made.hold = true;
    pictures.sink()->setVideoFrame(frameOf(10));
    ASSERT_TRUE(waitUntil([&] { return made.handedCount() == 1; }));
    pictures.sink()->setVideoFrame(frameOf(15));
    pictures.setTaking(false);
    pictures.setTaking(true);
    made.go.release(10);
    waitUntil([&] { return pictures.counts().converted >= 1; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(made.pictures.isEmpty()) << "the frame of before the stop is shown";
    EXPECT_EQ(made.handedCount(), 1) << "the frame waiting at the stop is made";

    pictures.setTaking(false);
    pictures.sink()->setVideoFrame(frameOf(20));
    pictures.setTaking(true);
    pictures.sink()->setVideoFrame(QVideoFrame());
    pictures.sink()->setVideoFrame(frameOf(30));
    ASSERT_TRUE(waitUntil([&] { return made.pictures.size() == 1; }));
    EXPECT_EQ(made.pictures, QList<QSize> { QSize(30, 30) });
    EXPECT_EQ(pictures.counts().framesIn, 3) << "a frame of a stopped player or an invalid one is counted";
}

} // namespace
} // namespace vt
