#pragma once

#include <QList>
#include <QString>

#include <optional>

class QIODevice;

namespace vt {

// The colour model, bit depth per channel and alpha of a picture, read from
// its header where its own library states them (libjpeg-turbo for JPEG,
// libheif's image handle for HEIF, the header chunk for PNG, the TIFF tags),
// without decoding any pixel. Any thread.
struct PictureFormat {
    QString colorModel; // "RGB", "Gray", "CMYK" or "Lab"
    int depth = 0;
    bool hasAlpha = false;

    // What the header of the picture on `device` says, from its current
    // position; none for a kind read elsewhere or a header that does not read.
    // The device's position is left anywhere.
    static std::optional<PictureFormat> read(QIODevice& device);

    // The TIFF tags PhotometricInterpretation, BitsPerSample (first value) and
    // the ExtraSamples values; none when the interpretation is unknown.
    static std::optional<PictureFormat> ofTiff(
        int photometric, int bitsPerSample, const QList<int>& extraSamples);
};

} // namespace vt
