/*
 * Turns a decoded picture into JPEG bytes in two steps: a picture with an alpha channel is painted
 * over a solid colour, then the opaque result goes to TurboJPEG. The colour is shared state behind
 * a mutex, so one thread can encode while refreshFlattenBackground() replaces it on another.
 */
#include "previews/PictureEncoding.h"

#include "library/ThumbnailStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <turbojpeg.h>

#include <mutex>

namespace vt::PictureEncoding {

namespace {

std::mutex& flattenLock()
{
    // Built on first use, so neither the lock nor the colour depends on the order in which globals
    // are initialised.
    static std::mutex lock;
    return lock;
}

std::optional<QColor>& flattenColour()
{
    static std::optional<QColor> colour;
    return colour;
}

struct Compressor {
    tjhandle handle = tjInitCompress();
    ~Compressor()
    {
        if (handle)
            tjDestroy(handle);
    }
};

std::optional<QByteArray> jpeg(const QImage& opaque, int quality)
{
    // RGB32 lies in memory as B, G, R and an unused byte on little-endian machines, which is what
    // TJPF_BGRX below expects.
    const QImage pixels
        = opaque.format() == QImage::Format_RGB32 ? opaque : opaque.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return std::nullopt;
    Compressor c;
    if (!c.handle)
        return std::nullopt;
    // A null buffer makes TurboJPEG allocate the output itself, so it must go back through tjFree,
    // after its bytes were copied.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(c.handle, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()),
        pixels.height(), TJPF_BGRX, &out, &size, TJSAMP_420, quality, 0);
    std::optional<QByteArray> bytes;
    if (failed == 0 && out && size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    return bytes;
}

} // namespace

QColor flattenBackground()
{
    std::lock_guard guard(flattenLock());
    return flattenColour().value_or(QColor::fromRgbF(0.117f, 0.117f, 0.117f));
}

void refreshFlattenBackground()
{
    // The palette belongs to a GUI application; without one the colour stays as it was.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QColor colour = QGuiApplication::palette().color(QPalette::Window);
    std::lock_guard guard(flattenLock());
    flattenColour() = colour;
}

std::optional<Encoded> encode(const QImage& image)
{
    return encode(image, flattenBackground());
}

std::optional<Encoded> encode(const QImage& image, const QColor& background)
{
    if (image.isNull())
        return std::nullopt;
    QImage opaque = image;
    // This tests the format, not the pixels: a fully opaque ARGB picture is painted over too.
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(background);
        QPainter painter(&opaque);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, image);
    }
    // JPEG, not HEIC: no HEIC encoder here is fast enough for an add (a
    // 1024-pixel picture takes hundreds of milliseconds against a few).
    // Stored HEIC pictures are still read wherever they are found.
    if (std::optional<QByteArray> bytes = jpeg(opaque, 80))
        return Encoded { *bytes, ThumbnailStore::jpg() };
    return std::nullopt;
}

qint64 cacheCost(const QImage& image)
{
    // Widened before multiplying: 40000 x 20000 x 4 is 3.2 billion, too much for a 32-bit int.
    const qint64 cost = qint64(image.width()) * qint64(image.height()) * 4;
    return cost < 1 ? 1 : cost;
}

} // namespace vt::PictureEncoding
