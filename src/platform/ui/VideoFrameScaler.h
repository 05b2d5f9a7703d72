#pragma once

#include <QImage>
#include <QSize>
#include <QTransform>
#include <QVideoFrame>

#include <optional>

struct SwsContext;

namespace vt {

// The picture of a decoded video frame at the size it is drawn, made in one
// pass by libswscale from the frame's own planes: a 4K frame shown in a window
// is never first made a picture of its own size. The scaler is kept from frame
// to frame while the sizes and the format stay. One thread at a time.
class VideoFrameScaler {
public:
    VideoFrameScaler() = default;
    ~VideoFrameScaler();
    VideoFrameScaler(const VideoFrameScaler&) = delete;
    VideoFrameScaler& operator=(const VideoFrameScaler&) = delete;

    // The frame's size fitted inside the bounds, its shape kept, never larger
    // than the frame, at least one pixel a side. Empty bounds: the frame's own size.
    static QSize fitted(const QSize& frame, const QSize& bounds);

    // The frame as stored (its rotation is not applied), fitted inside the
    // bounds. A pixel format libswscale is not told of goes through
    // QVideoFrame::toImage() and is then scaled. Null when the frame cannot be read.
    QImage picture(const QVideoFrame& frame, const QSize& bounds);

    // A transform that draws a picture one pixel to one pixel (turned by
    // quarters, moved), with its tiny errors taken away so the painter copies
    // pixels instead of filtering them; none for any other transform.
    // `scale` takes the painter's units to pixels.
    static std::optional<QTransform> pixelExact(const QTransform& transform, double scale = 1);

private:
    struct Key {
        QSize from;
        int format = -1;
        QSize to;
        bool operator==(const Key&) const = default;
    };
    static SwsContext* makeContext(const Key& key);

    SwsContext* m_context = nullptr;
    Key m_key;
};

} // namespace vt
