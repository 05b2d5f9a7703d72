#pragma once

#include <QImage>
#include <QObject>
#include <QVideoFrame>

#include <functional>

class QVideoSink;

namespace vt {

// The pictures of a player's video frames, made on a later turn of the main
// loop than the one the frame came in. The player's renderer waits for the
// sink's call, 300 ms at most, and a frame it waited for longer fails the
// pipeline: the first one leaves it stuck before it ever plays. Making a
// picture may take longer (the first one sets up its converter), so the frame
// is only kept in the call, and of the frames that come before the next turn
// the latest is made a picture. Each picture is as the file stores it: the
// player's turn is told beside it, for the painter. Main thread.
class VideoFramePictures : public QObject {
    Q_OBJECT
public:
    // Makes the picture of a decoded frame; tests hand in a slow one.
    using MakePicture = std::function<QImage(const QVideoFrame& frame)>;

    // Without `make` a frame becomes a picture through QVideoFrame::toImage().
    explicit VideoFramePictures(QObject* parent = nullptr, MakePicture make = {});

    // The sink to hand the player.
    QVideoSink* sink() const { return m_sink; }

    // Frames are kept only while taking; stopping forgets the one waiting.
    void setTaking(bool taking);

Q_SIGNALS:
    // The picture of the latest frame, never turned, and the clockwise quarter
    // turns (0 to 3) the player gives it.
    void pictureMade(const QImage& picture, int turns);

private:
    void take();

    QVideoSink* m_sink = nullptr;
    MakePicture m_make;
    QVideoFrame m_pending;
    bool m_takeQueued = false;
    bool m_taking = true;
};

} // namespace vt
