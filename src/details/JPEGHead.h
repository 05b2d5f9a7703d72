#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vt {

class ReadAhead;

// The head of a JPEG file: every segment up to and including the header of the
// first scan, closed by an end-of-image marker, so that metadata readers get a
// small complete stream without the picture data.
namespace JPEGHead {

inline constexpr qsizetype bufferLimit = 4 * 1024 * 1024;
inline constexpr int readLimit = 8;
inline constexpr int markerLimit = 1000;
inline constexpr qsizetype readSize = 65536;

// None when the file cannot be opened, is no JPEG, breaks the marker rules before
// its first scan, or needs more than the limits allow.
std::optional<QByteArray> read(const QString& filePath);
// The same over an open descriptor the caller keeps and closes.
std::optional<QByteArray> read(int fileDescriptor);

// What the walk over a JPEG's marker segments found before the picture data:
// the photo's size and orientation, where its stored previews lie, and the
// facts that tell an unedited photo.
struct PhotoTags {
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QString> software;
    std::optional<QString> modifyDate;
    std::optional<QString> dateTimeOriginal;
    std::optional<QString> xmpCreatorTool;
    bool xmpEditHistory = false;
    bool photoshopIRB = false;
    bool operator==(const PhotoTags&) const = default;
};

struct ExifThumb {
    std::uint64_t offset = 0;
    qint64 length = 0;
    std::optional<int> orientation;
};

struct MPFPreview {
    std::uint64_t offset = 0;
    qint64 length = 0;
    std::uint32_t type = 0;
};

struct Layout {
    int width = 0;
    int height = 0;
    int orientation = 1;
    bool orientationTagged = false; // a value from 1 to 8 was read
    PhotoTags tags;
    std::optional<ExifThumb> exifThumb;
    QList<MPFPreview> mpfPreviews;
    QList<qint64> segmentsAfterMPF;
    bool operator==(const Layout& other) const;
};

inline constexpr int layoutPassLimit = 200;

// The walk over the head through a reader of the file; none when the file does
// not begin with a start-of-image marker. A walk that stops early keeps what it found.
std::optional<Layout> layout(ReadAhead& in);

// The TIFF block of an EXIF segment (from its byte-order mark, which lies at
// file offset `tiffAt`).
void parseExif(const QByteArray& block, std::uint64_t tiffAt, Layout& into);
// The MP block of an MPF segment (from its byte-order mark at file offset `headerAt`).
void parseMPF(const QByteArray& block, std::uint64_t headerAt, Layout& into);
// An XMP packet's creator tool and edit traces.
void parseXMP(const QByteArray& packet, PhotoTags& into);

} // namespace JPEGHead
} // namespace vt
