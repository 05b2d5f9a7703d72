/*
 * Gathers the make, model, software, lens, firmware and position of a movie from its metadata
 * texts, and words its frame rate. from() asks for each fact in a fixed order of sources and hands
 * the location text to iso6709(). Nothing is stored between calls, and a fact without a usable
 * text stays unset.
 */
#include "library/VideoDetails.h"

#include "platform/FiniteNumber.h"
#include "platform/TextTrim.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace vt {
namespace {

std::optional<QString> usable(const QMap<QString, QString>& map, const QString& key)
{
    const auto found = map.constFind(key);
    if (found == map.cend())
        return std::nullopt;
    // A text of nothing but blanks or NULs counts as missing, so the next source gets its turn.
    const QString text = TextTrim::whitespaceNewlinesAndNul(*found);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> first(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString>& candidate : candidates) {
        if (candidate)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

VideoDetails::Found VideoDetails::from(const QMap<QString, QString>& keys,
    const QMap<QString, QString>& userData, const std::optional<QString>& djiModel)
{
    Found found;
    const std::optional<QString> drone = djiModel ? TextTrim::whitespaceNewlinesAndNul(*djiModel) : QString();
    found.make = first({ usable(keys, QStringLiteral("com.apple.quicktime.make")),
        usable(userData, QStringLiteral("make")), usable(keys, QStringLiteral("com.android.manufacturer")) });
    // The drone model ranks behind the QuickTime key and the user data, but ahead of the Android
    // key.
    found.model = first({ usable(keys, QStringLiteral("com.apple.quicktime.model")),
        usable(userData, QStringLiteral("model")), drone && !drone->isEmpty() ? drone : std::nullopt,
        usable(keys, QStringLiteral("com.android.model")) });
    found.software = first({ usable(keys, QStringLiteral("com.apple.quicktime.software")),
        usable(userData, QStringLiteral("software")) });
    found.lens = usable(keys, QStringLiteral("com.apple.quicktime.camera.lens_model"));
    found.firmware = usable(userData, QStringLiteral("firmware"));

    std::optional<Position> position;
    const auto iso = keys.constFind(QStringLiteral("com.apple.quicktime.location.ISO6709"));
    if (iso != keys.cend()) {
        position = iso6709(*iso);
    } else if (const auto location = userData.constFind(QStringLiteral("location"));
               location != userData.cend()) {
        position = iso6709(*location);
    }
    // Latitude and longitude are set together or not at all; altitude may be missing on its own.
    if (position) {
        found.latitude = position->lat;
        found.longitude = position->lon;
        found.altitude = position->alt;
    }
    return found;
}

std::optional<VideoDetails::Position> VideoDetails::iso6709(const QString& text)
{
    QStringList parts;
    QString current;
    for (const QChar c : TextTrim::whitespace(text)) {
        // A sign ends the part before it and starts the next one. "+37.3349-122.0090+030.000/"
        // gives "+37.3349", "-122.0090" and "+030.000".
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (!current.isEmpty())
                parts.append(current);
            current = c;
        } else if (c == QLatin1Char('/')) {
            // The slash ends the position; whatever follows it is not looked at.
            break;
        } else if (c.isNumber() || c == QLatin1Char('.')) {
            current += c;
        } else {
            // Any other character before the slash rejects the whole text, not just the part it
            // stands in.
            return std::nullopt;
        }
    }
    // Adds the last part, which no further sign has closed. This also lets a text without the
    // slash pass.
    if (!current.isEmpty())
        parts.append(current);
    if (parts.size() < 2)
        return std::nullopt;
    const auto lat = FiniteNumber::of(parts.at(0));
    const auto lon = FiniteNumber::of(parts.at(1));
    if (!lat || !lon)
        return std::nullopt;
    if (std::abs(*lat) > 90 || std::abs(*lon) > 180 || (*lat == 0 && *lon == 0))
        return std::nullopt;
    // An altitude that cannot be read does not spoil the position; parts after the third are
    // ignored.
    return Position { *lat, *lon, parts.size() > 2 ? FiniteNumber::of(parts.at(2)) : std::nullopt };
}

QString VideoDetails::frameRateText(double framesPerSecond)
{
    if (!std::isfinite(framesPerSecond))
        return QString(); // shown as no rate
    // Rounds before testing for a whole number: 29.999 becomes 30 and reads "30 fps", not "30.00
    // fps", while 23.976 becomes 23.98.
    const double r = std::round(framesPerSecond * 100) / 100;
    if (r != std::trunc(r))
        return QString::asprintf("%.2f", r) + QStringLiteral(" fps");
    return QString::number(qint64(r)) + QStringLiteral(" fps");
}

} // namespace vt
