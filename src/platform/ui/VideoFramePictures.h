#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QVideoFrame>

#include <functional>
#include <memory>

class QVideoSink;

namespace vt {

class SerialQueue;

// The pictures of a player's video frames, made on a worker thread of their
// own at the size the view draws them. The player's renderer waits for the
// sink's call on the window thread, 300 ms at most, and drops frames that come
// late, so that call only keeps the frame and hands it on: the window thread
// never converts one. Of the frames that come while one is being made, only the
// latest is made next; the others are never converted. Each picture is as the
// file stores it, fitted inside the bounds the view last gave: the player's
// turn is told beside it, for the painter. Owned on the main thread; the
// worker's state is shared with it, so a picture finished after the owner went
// is dropped.
class VideoFramePictures : public QObject {
    Q_OBJECT
public:
    // Makes the picture of a decoded frame fitted inside the bounds; runs on
    // the worker. Tests hand in a slow one.
    using MakePicture = std::function<QImage(const QVideoFrame& frame, const QSize& bounds)>;

    // What was done since the start, for tests and benches.
    struct Counts {
        int framesIn = 0; // valid frames the sink was handed while taking
        int converted = 0; // pictures made
        qint64 pixelsConverted = 0; // their pixels together
        int convertedOnMainThread = 0;
        int shown = 0; // pictures handed on by pictureMade
    };

    // Without `make` a frame becomes a picture through libswscale (VideoFrameScaler).
    explicit VideoFramePictures(QObject* parent = nullptr, MakePicture make = {});
    ~VideoFramePictures() override;

    // The sink to hand the player.
    QVideoSink* sink() const { return m_sink; }

    // Frames are kept only while taking; stopping forgets the one waiting and
    // any picture still being made.
    void setTaking(bool taking);

    // The size, in device pixels and as the file stores the picture, that the
    // view draws the frames at; later frames are made to fit inside it. Empty:
    // the frame's own size. When the bounds change, the latest frame is made
    // again at the new size (a paused video drawn larger or smaller).
    void setBounds(const QSize& bounds);
    QSize bounds() const { return m_bounds; }

    Counts counts() const;

Q_SIGNALS:
    // The picture of the latest frame, never turned, and the clockwise quarter
    // turns (0 to 3) the player gives it.
    void pictureMade(const QImage& picture, int turns);

private:
    struct Shared;
    void hand(const QVideoFrame& frame);

    QVideoSink* m_sink = nullptr;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<SerialQueue> m_worker;
    QVideoFrame m_last; // the latest frame handed on, made again when the bounds change
    QSize m_bounds;
    bool m_taking = true;
};

} // namespace vt
