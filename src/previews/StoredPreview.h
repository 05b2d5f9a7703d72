#pragma once

#include "details/JPEGHead.h"
#include "previews/PreviewSource.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace vt {

class ReadAhead;

// The smaller pictures a photo carries of itself (EXIF thumbnail, MPF previews,
// HEIC thumbnails): found, judged whether they may stand in for the photo (same
// picture, same framing, right way up) and made upright. Stateless; any thread.
namespace StoredPreview {

const QSet<QString>& jpegKinds();
const QSet<QString>& heicKinds();
// The largest side of a grid tile; set at launch.
inline std::atomic_int largestTile { 1024 };

inline constexpr qint64 kLargestExifThumbnail = 4 * 1024 * 1024 - 1;
inline constexpr qint64 kLargestMPFPreview = 32 * 1024 * 1024 - 1;

struct Found {
    QImage image; // trimmed and upright
    int longSide = 0; // as used: after trimming, before turning
    int photoLongSide = 0;
    QString source;
};

struct Examined {
    std::optional<Found> found;
    std::optional<PreviewRefusal> refusal;
    QString detail;
};

// The file's type name: its lower-cased extension, or the remembered content type.
QString typeName(const QString& filePath);

Examined examine(const QString& filePath);
Examined examineJPEG(const QString& filePath);
Examined examineHEIC(const QString& filePath);

// The displacement of MPF offsets that makes every preview a whole JPEG stream;
// none unless exactly one run of segment sizes does.
std::optional<std::int64_t> mpfShift(ReadAhead& in, const JPEGHead::Layout& layout);
// Whether preview bytes are an HDR gain map.
bool isGainMap(const QByteArray& bytes);

struct Bands {
    bool tall = false;
    int first = 0;
    int last = 0;
    int start = 0;
    int kept = 0;
    bool fits = false;
};
std::optional<Bands> findBands(const QImage& preview, int photoW, int photoH);

// A preview turned upright by an EXIF orientation; none when it cannot be made.
std::optional<QImage> oriented(const QImage& picture, int orientation);

// The unedited-photo test.
bool isUnedited(const JPEGHead::PhotoTags& tags);
bool isDeviceSoftware(const QString& text, const QString& model);
std::optional<qint64> exifSeconds(const QString& text);

} // namespace StoredPreview
} // namespace vt
