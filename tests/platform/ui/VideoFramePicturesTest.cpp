#include "platform/ui/VideoFramePictures.h"

#include <QCoreApplication>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace vt {
namespace {

QVideoFrame frameOf(int side, QVideoFrame::RotationAngle rotation = QVideoFrame::Rotation0)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(side, side), QVideoFrameFormat::Format_BGRA8888));
    frame.setRotationAngle(rotation);
    return frame;
}

// What the maker was handed and what came out, each picture the size of its frame.
struct Made {
    QList<QSize> handed;
    QList<QVideoFrame::RotationAngle> handedRotations;
    QList<QSize> pictures;
    QList<int> turns;
};

struct VideoFramePicturesTest : ::testing::Test {
    Made made;
    VideoFramePictures pictures { nullptr, [this](const QVideoFrame& frame) {
                                     made.handed.append(frame.size());
                                     made.handedRotations.append(frame.rotationAngle());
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

// Nothing is made inside the sink's call; of the frames that came before the
// next turn only the latest is made, as stored, its turn told beside it.
TEST_F(VideoFramePicturesTest, TheLatestFrameIsMadeOnALaterTurnAsStoredWithItsTurnTold)
{
    pictures.sink()->setVideoFrame(frameOf(10));
    pictures.sink()->setVideoFrame(frameOf(20, QVideoFrame::Rotation180));
    pictures.sink()->setVideoFrame(frameOf(30, QVideoFrame::Rotation90));
    EXPECT_TRUE(made.handed.isEmpty()) << "made inside the sink's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(made.handed, QList<QSize> { QSize(30, 30) });
    EXPECT_EQ(made.handedRotations, QList<QVideoFrame::RotationAngle> { QVideoFrame::Rotation0 });
    EXPECT_EQ(made.pictures, QList<QSize> { QSize(30, 30) });
    EXPECT_EQ(made.turns, QList<int> { 1 });

    // The next frame waits its own turn.
    pictures.sink()->setVideoFrame(frameOf(40, QVideoFrame::Rotation270));
    QCoreApplication::processEvents();
    EXPECT_EQ(made.pictures, (QList<QSize> { QSize(30, 30), QSize(40, 40) }));
    EXPECT_EQ(made.turns, (QList<int> { 1, 3 }));
}

// Stopping forgets the frame waiting, also when taking starts again before
// its turn (another video in the same player), and keeps none while stopped;
// an invalid frame is never made.
TEST_F(VideoFramePicturesTest, NoFrameIsMadeWhileNotTakingNorAnInvalidOne)
{
    pictures.sink()->setVideoFrame(frameOf(10));
    pictures.setTaking(false);
    pictures.setTaking(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(made.handed.isEmpty()) << "the frame of before the stop is made";
    pictures.setTaking(false);
    pictures.sink()->setVideoFrame(frameOf(20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(made.handed.isEmpty());

    pictures.setTaking(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(made.handed.isEmpty()) << "a frame that came while stopped is not kept";
    pictures.sink()->setVideoFrame(frameOf(30));
    pictures.sink()->setVideoFrame(QVideoFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(made.pictures, QList<QSize> { QSize(30, 30) });
}

} // namespace
} // namespace vt
