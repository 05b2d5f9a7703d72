#include "previews/JpegDecode.h"

#include "details/JPEGHead.h"
#include "library/Orientation.h"
#include "metadata/ReadAhead.h"
#include "platform/RegularFile.h"
#include "previews/PictureShrink.h"

#include <QFile>

#include <turbojpeg.h>

#include <cmath>

namespace vt::JpegDecode {

namespace {

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle)
            tjDestroy(handle);
    }
};

} // namespace

int orientationOf(const QByteArray& bytes)
{
    ReadAhead in(bytes);
    const std::optional<JPEGHead::Layout> head = JPEGHead::layout(in);
    return head ? head->orientation : 1;
}

std::optional<QImage> decode(const QByteArray& bytes, double maxPixel, int orientation, bool* tooLarge)
{
    if (bytes.size() < 4)
        return std::nullopt;
    Decompressor d;
    if (!d.handle)
        return std::nullopt;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const unsigned long size = (unsigned long)bytes.size();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(d.handle, data, size, &width, &height, &subsampling, &colorspace) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // A whole decode (no side asked) is for previews, which are small: a header
    // claiming more is not believed.
    if (qint64(width) * height > (maxPixel > 0 ? kLargestPixels : kLargestWholePixels)) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    // The smallest scaling that keeps the longer side at least the wanted one
    // (or the whole picture when it is not that large): the decoder's scaling
    // filters as well as a shrink and costs far less, so only the last step
    // is left to the shrink. 4000 pixels at 3/8 serve a side of 1024.
    const int longSide = std::max(width, height);
    const double wanted = maxPixel > 0 ? std::min<double>(maxPixel, longSide) : longSide;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor chosen { 1, 1 };
    int chosenSide = longSide;
    for (int i = 0; i < count; ++i) {
        const int side = TJSCALED(longSide, factors[i]);
        if (side >= wanted && side < chosenSide && factors[i].num <= factors[i].denom) {
            chosen = factors[i];
            chosenSide = side;
        }
    }
    const int w = TJSCALED(width, chosen);
    const int h = TJSCALED(height, chosen);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    if (tjDecompress2(d.handle, data, size, image.bits(), w, int(image.bytesPerLine()), h, TJPF_BGRX,
            TJFLAG_FASTUPSAMPLE)
        != 0) {
        // A damaged tail still gives the rows that decoded; a hard error gives nothing.
        if (tjGetErrorCode(d.handle) == TJERR_FATAL)
            return std::nullopt;
    }
    QImage small = PictureShrink::downscaled(image, maxPixel);
    if (orientation > 1 && orientation <= 8) {
        QImage upright = Orientation::applying(orientation, small);
        if (!upright.isNull())
            small = upright;
    }
    return small;
}

std::optional<QImage> decodeFile(const QString& filePath, double maxPixel, bool* tooLarge)
{
    const std::optional<QByteArray> bytes = RegularFile::read(filePath, kLargestFile);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes, maxPixel, orientationOf(*bytes), tooLarge);
}

} // namespace vt::JpegDecode
