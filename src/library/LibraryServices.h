#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace vt {

struct ExtendedMetadata;
class ImageLibrary;

// What the sort needs of an item's resolved capture moment.
struct CaptureMomentKeys {
    std::optional<qint64> utc; // whole seconds
    std::optional<qint64> local; // whole seconds of the local clock on the same scale
    QString subseconds; // digits as recorded
    QString offsetSource; // the raw text of where the offset came from
};

// Services of other parts of the program that the library calls, handed to each
// library where its catalog is made; an empty function means the part is not
// present, and the library then behaves as with no answer. Every function may be
// called from any thread.
struct LibraryServices {
    // The resolved capture moment of a record; none when it cannot be resolved.
    std::function<std::optional<CaptureMomentKeys>(const ExtendedMetadata* metadata)> captureMoment;
    // The same moment worked out without keeping it, for callers that keep their own.
    std::function<std::optional<CaptureMomentKeys>(const ExtendedMetadata* metadata)> captureMomentOnce;
    // Changes whenever a moment may change while its record stays the same (the
    // time-zone data or the GPS trust changed); unset when moments are not kept.
    std::function<std::uint64_t()> captureMomentsVersion;
    // Where the shown capture time comes from, or the empty text.
    std::function<QString(const ExtendedMetadata* metadata)> timeSourceText;
    // The display name of the drive that holds a path.
    std::function<QString(const QString& path)> diskName;
    // The root of the drive that holds a path; none on the startup disk.
    std::function<std::optional<QString>(const QString& path)> volumesRoot;
    // The drive that holds a path is recorded as not answering.
    std::function<bool(const QString& path)> driveKnownUnreachable;
    // The libraries of every open catalog; main thread only.
    std::function<QList<ImageLibrary*>()> openLibraries;
};

} // namespace vt
