#pragma once

#include "capture/CaptureClock.h"
#include "capture/QuickTimeDates.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

class XmpTree;

// One capture-date candidate of a file: the camera's clock reading, the offset
// recorded with it, where it came from, and the file's raw date values under
// "Group:Tag" keys as recorded. The shown capture moment starts from it.
struct CaptureDates {
    std::optional<QString> clock; // "yyyy:MM:dd HH:mm:ss"
    std::optional<QString> offset; // "+HH:MM"
    std::optional<QString> source;
    QMap<QString, QString> raw;
    bool clockIsUTC = false;
    std::optional<QString> makerOffset;

    bool operator==(const CaptureDates& other) const = default;

    // Source labels.
    static const QString kExifOriginal; // "EXIF DateTimeOriginal"
    static const QString kPDFCreation; // "PDF CreationDate"
    static const QString kIPhoneCreation; // "iPhone creationdate"
    static const QString kUserDataDate; // "UserData date"
    static const QString kUserDataDateUTC; // "UserData date (UTC)"
    static const QString kQuickTimeUTC; // "QuickTime CreateDate (UTC)"
    static const QString kGoProLocal; // "GoPro CreationDate (local clock)"

    // A picture's candidate from its property dictionary (see ImageProperties),
    // its XMP tree (may be null) and offset texts read straight from a RAW file.
    static CaptureDates photo(
        const QVariantMap& props, const XmpTree* metadata, const QMap<QString, QString>& fileOffsets);
    // Clock and offset of a PDF date text ("D:20230506070809+02'00'" and shorter).
    static std::optional<CaptureClock::ClockWithOffset> pdfDate(const QString& text);
    // A document's candidate: only the creation date can give the clock.
    static CaptureDates document(
        const std::optional<QString>& created, const std::optional<QString>& modified);
    // A movie's candidate; independent of any time zone, UTC candidates are UTC clocks.
    static CaptureDates video(const QuickTimeDates::Found& found, const std::optional<QString>& userDataDate);
    // The UTC clock of a movie item stored with "VT:ZoneWhenRead", rebuilt from its raw values.
    static std::optional<QPair<QString, QString>> utcVideoClock(
        const std::optional<QString>& source, const QMap<QString, QString>& raw);
};

} // namespace vt
