#pragma once

#include "capture/CaptureDates.h"
#include "library/ExtendedMetadata.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace vt {

// What the catalog keeps of a movie: its shown size, duration, orientation,
// codecs, frame rate, sound, playability, capture-date candidate and device facts.
namespace MovieDetails {

struct Read {
    qint64 width = 0;
    qint64 height = 0;
    ExtendedMetadata extended;
};

// None when the file is refused or gives nothing that shows it is a movie.
// `created` and `modified` are the file's own dates.
std::optional<Read> read(const QString& filePath, const std::optional<QDateTime>& created,
    const std::optional<QDateTime>& modified);

// The capture dates of a movie's own boxes alone (no user-data date); none when
// the file cannot be opened or has no movie boxes.
std::optional<CaptureDates> captureDates(const QString& filePath);

// The EXIF orientation (1 to 8) of a track's display transform.
int orientation(double a, double b, double c, double d);
// Quarter turns and mirroring as an EXIF orientation value.
int orientationValue(int turns, bool mirrored);

// "date", "make", "model", "software" and "location" from a container's
// metadata entries: the first usable text of each.
QMap<QString, QString> userData(const QList<QPair<QString, QString>>& metadata);

} // namespace MovieDetails
} // namespace vt
