#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The values behind a tile's detail lines, unsaved edits first; the grid picks
// the lines it shows.
struct TileDetailValues {
    QString fileName;
    std::optional<qint64> rating;
    // The local clock read as a UTC date, else the UTC instant (captureDateIsUTC).
    std::optional<QDateTime> captureDate;
    std::optional<QString> captureSubseconds;
    bool captureDateIsUTC = false;
    std::optional<QString> title;
    std::optional<QString> description;
    QStringList people;
    std::optional<QString> camera;
    // Turned with the orientation: swapped for 5 to 8.
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    std::optional<double> duration; // seconds; videos and audio only
    QString fileType;
    qint64 fileSizeBytes = 0;
    bool hasLocation = false;
    bool timeUncertain = false;

    bool operator==(const TileDetailValues&) const = default;
};

} // namespace vt
