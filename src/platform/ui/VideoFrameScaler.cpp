/*
 * Converts and scales a video frame into a 32-bit QImage with a single libswscale call. picture()
 * takes its target size from fitted(), translates the pixel format, maps the frame, and reuses the
 * context in m_context or builds another when sizes or format differ from m_key. Formats without a
 * translation take the slower way through Qt. pixelExact() stands apart: it tells a painter
 * whether such a picture can be drawn without filtering.
 */
#include "platform/ui/VideoFrameScaler.h"

#include <QVideoFrameFormat>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace vt {
namespace {

// AV_PIX_FMT_NONE is no error here: it sends picture() to throughQt().
AVPixelFormat avFormat(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    switch (format) {
    case F::Format_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case F::Format_YUV422P:
        return AV_PIX_FMT_YUV422P;
    case F::Format_YV12:
        return AV_PIX_FMT_YUV420P; // planes swapped below
    case F::Format_NV12:
        return AV_PIX_FMT_NV12;
    case F::Format_NV21:
        return AV_PIX_FMT_NV21;
    case F::Format_YUYV:
        return AV_PIX_FMT_YUYV422;
    case F::Format_UYVY:
        return AV_PIX_FMT_UYVY422;
    case F::Format_P010:
        return AV_PIX_FMT_P010LE;
    case F::Format_P016:
        return AV_PIX_FMT_P016LE;
    case F::Format_YUV420P10:
        return AV_PIX_FMT_YUV420P10LE;
    case F::Format_Y8:
        return AV_PIX_FMT_GRAY8;
    case F::Format_Y16:
        return AV_PIX_FMT_GRAY16LE;
    // Qt names the bytes in memory order.
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
        return AV_PIX_FMT_ARGB;
    case F::Format_XRGB8888:
        return AV_PIX_FMT_0RGB;
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
        return AV_PIX_FMT_BGRA;
    case F::Format_BGRX8888:
        return AV_PIX_FMT_BGR0;
    case F::Format_ABGR8888:
        return AV_PIX_FMT_ABGR;
    case F::Format_XBGR8888:
        return AV_PIX_FMT_0BGR;
    case F::Format_RGBA8888:
        return AV_PIX_FMT_RGBA;
    case F::Format_RGBX8888:
        return AV_PIX_FMT_RGB0;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Decides whether the output's fourth byte is read as alpha (ARGB32) or ignored (RGB32).
bool hasAlpha(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    return format == F::Format_ARGB8888 || format == F::Format_ARGB8888_Premultiplied
        || format == F::Format_BGRA8888 || format == F::Format_BGRA8888_Premultiplied
        || format == F::Format_ABGR8888 || format == F::Format_RGBA8888;
}

// The matrix of the frame's YUV, as its format says; else high definition by its height.
int coefficients(const QVideoFrameFormat& format)
{
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT601:
        return SWS_CS_ITU601;
    case QVideoFrameFormat::ColorSpace_BT709:
        return SWS_CS_ITU709;
    case QVideoFrameFormat::ColorSpace_BT2020:
        return SWS_CS_BT2020;
    default:
        // With no colour space of these three, 1080 rows take BT.709 and 576 rows BT.601.
        return format.frameHeight() >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// A picture whose rows start on 64-byte boundaries, as libswscale's vector code wants.
QImage alignedPicture(const QSize& size, QImage::Format format)
{
    // Four bytes a pixel, rounded up to a multiple of 64: a width of 100 needs 400 bytes, and 463
    // with its low six bits cleared gives 448.
    const qsizetype row = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
    void* bytes = av_malloc(size_t(row) * size_t(size.height()));
    if (!bytes)
        return {};
    // The image owns the block from here: av_free, the partner of av_malloc, runs when its last
    // copy is gone.
    return QImage(static_cast<uchar*>(bytes), size.width(), size.height(), row, format, av_free, bytes);
}

QImage throughQt(const QVideoFrame& frame, const QSize& size)
{
    QImage whole = frame.toImage();
    if (whole.isNull() || whole.size() == size)
        return whole;
    // The aspect ratio can be ignored because fitted() has already kept the shape, up to rounding.
    return whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Averaging areas is both the cheaper and the cleaner way down from 4K; two
// slices at once keep a frame's picture well inside its frame's time on a
// machine busy with other work.
SwsContext* VideoFrameScaler::makeContext(const Key& key)
{
    SwsContext* context = sws_alloc_context();
    if (!context)
        return nullptr;
    // sws_init_context() builds the scaler from these options, so they all have to be set before
    // it.
    av_opt_set_int(context, "srcw", key.from.width(), 0);
    av_opt_set_int(context, "srch", key.from.height(), 0);
    av_opt_set_int(context, "src_format", key.format, 0);
    av_opt_set_int(context, "dstw", key.to.width(), 0);
    av_opt_set_int(context, "dsth", key.to.height(), 0);
    // On a little-endian machine BGRA in memory is the layout of QImage's 32-bit formats.
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(context, "sws_flags", SWS_AREA, 0);
    av_opt_set_int(context, "threads", 2, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

VideoFrameScaler::~VideoFrameScaler()
{
    sws_freeContext(m_context);
}

QSize VideoFrameScaler::fitted(const QSize& frame, const QSize& bounds)
{
    if (frame.isEmpty())
        return {};
    if (bounds.isEmpty() || (bounds.width() >= frame.width() && bounds.height() >= frame.height()))
        return frame;
    // The tighter side decides: 1920x1080 in 960x960 has ratios 0.5 and 0.89, so it becomes
    // 960x540.
    const double scale
        = std::min(double(bounds.width()) / frame.width(), double(bounds.height()) / frame.height());
    // The clamp keeps very flat frames alive: 4000x10 in 100x100 has a height of 0.25, which
    // rounds to 0 and is raised to 1.
    return QSize(std::clamp(int(std::lround(frame.width() * scale)), 1, frame.width()),
        std::clamp(int(std::lround(frame.height() * scale)), 1, frame.height()));
}

QImage VideoFrameScaler::picture(const QVideoFrame& source, const QSize& bounds)
{
    if (!source.isValid())
        return {};
    const QSize size = fitted(source.size(), bounds);
    if (size.isEmpty())
        return {};
    const QVideoFrameFormat::PixelFormat format = source.pixelFormat();
    const AVPixelFormat from = avFormat(format);
    if (from == AV_PIX_FMT_NONE)
        return throughQt(source, size);
    QVideoFrame frame = source; // mapping needs a frame of its own; the planes are shared
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    // Planes the format does not have stay null with a stride of 0.
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < std::min(frame.planeCount(), 4); ++i) {
        planes[i] = frame.bits(i);
        strides[i] = frame.bytesPerLine(i);
    }
    // YV12 stores V before U, while YUV420P expects U first.
    if (format == QVideoFrameFormat::Format_YV12) {
        std::swap(planes[1], planes[2]);
        std::swap(strides[1], strides[2]);
    }
    const QVideoFrameFormat frameFormat = frame.surfaceFormat();
    const Key key { frame.size(), int(from), size };
    // m_key is set even when makeContext() fails, so the null test is what makes the next frame
    // try again.
    if (!m_context || !(key == m_key)) {
        sws_freeContext(m_context);
        m_context = makeContext(key);
        m_key = key;
    }
    QImage out = m_context
        ? alignedPicture(size, hasAlpha(format) ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        : QImage();
    // Reached when either the context or the memory could not be had; the frame is mapped by now
    // and must be unmapped on this way out too.
    if (out.isNull()) {
        frame.unmap();
        return {};
    }
    // Set for each frame, because the matrix and the range are not part of the key: a kept context
    // may meet a frame that differs only in these.
    const int* matrix = sws_getCoefficients(coefficients(frameFormat));
    const int fullRange = frameFormat.colorRange() == QVideoFrameFormat::ColorRange_Full ? 1 : 0;
    // The output is full range; brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed point, for
    // contrast and saturation leave the colours unadjusted.
    sws_setColorspaceDetails(
        m_context, matrix, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    uint8_t* outPlanes[4] = { out.bits(), nullptr, nullptr, nullptr };
    const int outStrides[4] = { int(out.bytesPerLine()), 0, 0, 0 };
    const int rows = sws_scale(m_context, planes, strides, 0, frame.height(), outPlanes, outStrides);
    // Not before sws_scale() has returned, as the planes point into the mapping.
    frame.unmap();
    if (rows <= 0)
        return {};
    return out;
}

std::optional<QTransform> VideoFrameScaler::pixelExact(const QTransform& transform, double scale)
{
    // Judged in device pixels: at a scale of 2, an entry of 0.5 becomes 1 and passes.
    const QTransform device = transform * QTransform::fromScale(scale, scale);
    if (!device.isAffine())
        return std::nullopt;
    // Each entry of the turn is 0 or 1 or -1 within a hundredth: a picture made
    // at the drawn size, up to the rounding of its sides.
    double entries[4] = { device.m11(), device.m12(), device.m21(), device.m22() };
    for (double& e : entries) {
        // 0.995 is taken as 1, 0.98 is too far off, and 2 is whole but enlarges, so it is refused.
        const double whole = std::round(e);
        if (std::abs(e - whole) > 0.01 || std::abs(whole) > 1)
            return std::nullopt;
        e = whole;
    }
    // Entries of 1, 0, 0, 0 pass the loop but would flatten the picture to a line; their
    // determinant is 0. A mirrored picture has -1 and is let through.
    if (std::abs(entries[0] * entries[3] - entries[1] * entries[2]) != 1)
        return std::nullopt;
    // The offset moves to a whole pixel as well, 10.4 to 10, since a fraction would bring the
    // filtering back.
    const QTransform exact(
        entries[0], entries[1], entries[2], entries[3], std::round(device.dx()), std::round(device.dy()));
    // Back to the painter's units, undoing the scale applied at the top.
    return exact * QTransform::fromScale(1 / scale, 1 / scale);
}

} // namespace vt
