#include "platform/ui/VideoFramePictures.h"

#include <QVideoSink>

#include <utility>

namespace vt {

VideoFramePictures::VideoFramePictures(QObject* parent, MakePicture make)
    : QObject(parent)
    , m_sink(new QVideoSink(this))
    , m_make(std::move(make))
{
    if (!m_make)
        m_make = [](const QVideoFrame& frame) { return frame.toImage(); };
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!m_taking || !frame.isValid())
            return;
        m_pending = frame;
        if (m_takeQueued)
            return;
        m_takeQueued = true;
        QMetaObject::invokeMethod(this, &VideoFramePictures::take, Qt::QueuedConnection);
    });
}

void VideoFramePictures::setTaking(bool taking)
{
    m_taking = taking;
    if (!taking)
        m_pending = QVideoFrame();
}

void VideoFramePictures::take()
{
    m_takeQueued = false;
    QVideoFrame frame = std::exchange(m_pending, QVideoFrame());
    if (!m_taking || !frame.isValid())
        return;
    // toImage() turns the picture by the frame's own turn: that turn is left
    // to the painter, where the whole frame was turned as a picture.
    const int turns = (int(frame.rotationAngle()) / 90) & 3;
    frame.setRotationAngle(QVideoFrame::Rotation0);
    QImage picture = m_make(frame);
    if (picture.isNull())
        return;
    Q_EMIT pictureMade(picture, turns);
}

} // namespace vt
