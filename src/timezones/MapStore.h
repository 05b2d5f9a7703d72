#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vt {

class RulesFolder;
class TimeZoneMap;

// The store of downloaded boundary maps (one folder per map version, each
// with "timezone-map.bin" and "info.json", the two newest kept) and the test
// every new map must pass against places whose zones are known. Part of the
// map update's namespace.
namespace TimeZoneUpdates {

// A place whose zone is known.
struct Place {
    std::optional<QString> name;
    double lat = 0;
    double lon = 0;
    QString zone;

    bool operator==(const Place&) const = default;
};

// The JSON array of places ("name" optional, "lat", "lon", "zone"); nothing
// when the text is not such an array.
std::optional<QList<Place>> decodePlaces(const QByteArray& json);

// The places every map must put in their zones, in test order.
const QList<Place>& fixedPlaces();

// The record "info.json" of one installed map.
struct Installed {
    int format = 1;
    QString mapVersion;
    QString mapDate;
    QString made;
    QString sha256; // of timezone-map.bin
    std::optional<QStringList> allowedDifferences;
    std::optional<QStringList> newZones;

    bool operator==(const Installed&) const = default;
    QByteArray encoded() const;
    static std::optional<Installed> decoded(const QByteArray& json);
};

struct InstalledMap {
    Installed info;
    QString mapPath; // its timezone-map.bin
    bool operator==(const InstalledMap&) const = default;
};

// The verdict of the sample-place test.
struct MapCheck {
    std::optional<QString> refusal;
    QStringList differences;
    QStringList newZones;
};

// root/"TimeZoneMap", or that folder in the application's data folder. Not created.
QString mapsFolder(const std::optional<QString>& root);

// Lower-case hexadecimal SHA-256 of a file, read in chunks; nothing when it
// cannot be read.
std::optional<QString> sha256(const QString& path);
QString sha256(const QByteArray& bytes);

// The test of a map against the fixed places and the samples.
MapCheck check(const TimeZoneMap& map, const QList<Place>& samples, const std::shared_ptr<RulesFolder>& rules,
    const std::optional<QSet<QString>>& currentZones);

// The names the rules have no zone for, sorted.
QStringList unknownZones(const QSet<QString>& names, RulesFolder& rules);

// Installs converted map bytes under their version in the maps folder (which
// exists), then keeps only the two newest versions. Nothing on failure.
std::optional<InstalledMap> install(
    const QString& mapsFolder, const QString& version, const QByteArray& mapBytes, const Installed& info);

// The newest installed map that is still sound, or nothing.
std::optional<InstalledMap> newestInstalled(const std::optional<QString>& root);

// The text of a coordinate in a difference: shortest exact form, at least one
// digit after the point (30 is written 30.0).
QString coordinateText(double value);

} // namespace TimeZoneUpdates
} // namespace vt
