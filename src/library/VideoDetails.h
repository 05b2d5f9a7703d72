#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace vt {

// What the reading of a movie's own tracks and atoms can add to its record.
struct VideoDetails {
    struct Found {
        std::optional<QString> make;
        std::optional<QString> model;
        std::optional<QString> software;
        std::optional<QString> lens;
        std::optional<QString> firmware;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<double> altitude;

        bool operator==(const Found& other) const = default;
    };

    struct Position {
        double lat = 0;
        double lon = 0;
        std::optional<double> alt;

        bool operator==(const Position& other) const = default;
    };

    // The facts of a movie from its metadata keys, user-data texts and drone model;
    // the first usable text of each fact wins.
    static Found from(const QMap<QString, QString>& keys, const QMap<QString, QString>& userData,
        const std::optional<QString>& djiModel);
    // A position written "+37.3349-122.0090+030.000/"; none when out of range or (0, 0).
    static std::optional<Position> iso6709(const QString& text);
    // "29.97 fps", "30 fps".
    static QString frameRateText(double framesPerSecond);
};

} // namespace vt
