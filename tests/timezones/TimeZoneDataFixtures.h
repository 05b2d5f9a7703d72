/*
 * Builds real input for the time-zone code instead of mocked objects. Places become one-degree
 * squares in a zipped shapefile, which the production converter turns into map bytes; these go
 * into a built-in data folder next to compiled rules. The same zip can serve as a release archive:
 * releaseBody() describes it with its size and digest, and FakeNetwork hands out both the
 * description and the file. Versions are plain arguments throughout, so a test decides which
 * source is newer.
 */
#pragma once

// Rules folders, boundary maps, release answers and a fake network for the
// tests of the time-zone data in use and of the map update.

#include "BoundaryFixtures.h"
#include "ZicFixtures.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneMapBuilder.h"
#include "timezones/TimeZoneUpdates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace vt::test {

// Every zone a fixture map can name, as fixed-offset zones.
inline QByteArray zoneSource(const QStringList& extra = {})
{
    // No zone has daylight saving, so an offset does not depend on the date: Berlin is at 2:00 all
    // year. The sign in Etc/GMT+10 is reversed by convention, so that zone is ten hours behind
    // UTC. The link gives Busingen the data of Berlin.
    QByteArray source = "Zone Etc/UTC 0 - UTC\n"
                        "Zone Pacific/Fiji 12:00 - +12\n"
                        "Zone America/Vancouver -8:00 - PST\n"
                        "Zone Europe/London 0:00 - GMT\n"
                        "Zone Asia/Kolkata 5:30 - IST\n"
                        "Zone Asia/Kathmandu 5:45 - +0545\n"
                        "Zone Pacific/Chatham 12:45 - +1245\n"
                        "Zone Etc/GMT+10 -10 - -10\n"
                        "Zone Europe/Paris 1:00 - CET\n"
                        "Zone Europe/Berlin 2:00 - CEST\n"
                        "Link Europe/Berlin Europe/Busingen\n";
    // Extra zones share one offset, 3:00. They serve to tell one rules folder from another by the
    // names it holds.
    for (const QString& zone : extra)
        source += "Zone " + zone.toUtf8() + " 3:00 - +03\n";
    return source;
}

// A rules root ("zoneinfo" inside) of a release, its tzdata.zi dated `modified`.
inline bool makeRules(const QString& root, const QString& version, const QStringList& extraZones = {})
{
    const QString zoneinfo = root + QStringLiteral("/zoneinfo");
    if (!QDir().mkpath(zoneinfo) || !compileZones(zoneinfo, zoneSource(extraZones)))
        return false;
    QFile zi(zoneinfo + QStringLiteral("/tzdata.zi"));
    // Truncating lets a test call this again on the same root to turn it into a newer release.
    if (!zi.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The release is read from this first line, for example "# version 2024a". The compiled zones
    // carry no version that the tests rely on.
    zi.write("# version " + version.toUtf8() + "\n");
    return true;
}

// A zone name with the centre of its square, in degrees.
struct MapZone {
    QString zone;
    double lat;
    double lon;
};

// The fixed places of every map, each in a small square of its zone.
inline QList<MapZone> fixedZones()
{
    // Taken from the production list, so the fixture maps follow when that list changes.
    QList<MapZone> zones;
    for (const auto& place : TimeZoneUpdates::fixedPlaces())
        zones << MapZone { place.zone, place.lat, place.lon };
    return zones;
}

// The zip of a shapefile with a 1° square around each given place.
inline QByteArray mapZip(const QList<MapZone>& zones)
{
    std::vector<ShapeRecord> records;
    QStringList names;
    for (const MapZone& z : zones) {
        // Shapes and names grow in step, because the n-th row of the table names the n-th shape. A
        // place at 10, 10 gets the square from 9.5 to 10.5 in both directions.
        records.push_back({ rectangle(z.lat - 0.5, z.lon - 0.5, z.lat + 0.5, z.lon + 0.5) });
        names << z.zone;
    }
    return zip({ { QStringLiteral("combined-shapefile-with-oceans.shp"), shp(records) },
        { QStringLiteral("combined-shapefile-with-oceans.dbf"), tzidDbf(names) } });
}

inline QByteArray mapBytes(const QList<MapZone>& zones)
{
    // The converter takes a path, so the zip goes through a temporary folder. The returned bytes
    // do not depend on that folder.
    TempFolder folder;
    folder.write(QStringLiteral("map.zip"), mapZip(zones));
    return TimeZoneMapBuilder::convertZip(folder.file(QStringLiteral("map.zip")));
}

inline QString hexSha256(const QByteArray& bytes)
{
    // Lower-case hex, 64 characters.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Makes missing parent folders first. A write that stores fewer bytes than given counts as a
    // failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array, so check for
    // existence where the difference matters.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A built-in data folder: description, rules, map and sample places.
inline bool makeBuiltIn(const QString& folder, const QString& rulesVersion, const QString& mapVersion,
    const QList<MapZone>& zones, const QByteArray& places = "[]")
{
    // The three dates differ on purpose of comparison: a test that mixes up the map's date, the
    // rules' date and the day the data was made gets a wrong value.
    const QByteArray description = QJsonDocument(QJsonObject {
                                                     { "mapVersion", mapVersion },
                                                     { "mapDate", "2024-03-01" },
                                                     { "mapSHA256", "00" },
                                                     { "rulesVersion", rulesVersion },
                                                     { "rulesDate", "2024-02-01" },
                                                     { "made", "2024-03-02" },
                                                 })
                                       .toJson();
    // The rules folder gets the same version as the description, so the two agree. The first step
    // that fails stops the rest and returns false.
    return makeRules(folder + QStringLiteral("/rules"), rulesVersion)
        && writeBytes(folder + QStringLiteral("/TimeZoneData.json"), description)
        && writeBytes(folder + QStringLiteral("/timezone-map.bin"), mapBytes(zones))
        && writeBytes(folder + QStringLiteral("/map-check-places.json"), places);
}

// A release service on a test host.
inline TimeZoneUpdates::Service testService(
    const QString& host = QStringLiteral("downloads.test"), int port = -1)
{
    TimeZoneUpdates::Service service;
    service.name = QStringLiteral("TestHub");
    QUrl latest;
    latest.setScheme(QStringLiteral("https"));
    latest.setHost(host);
    // The default of -1 is how QUrl says that no port is given, so the address then has none in
    // it.
    latest.setPort(port);
    latest.setPath(QStringLiteral("/api/releases/latest"));
    service.latestRelease = latest;
    service.webHost = host;
    service.webPort = port;
    service.downloadPath = QStringLiteral("/boundaries/releases/download/");
    service.downloadRedirectHosts = {};
    return service;
}

inline QUrl assetURL(const TimeZoneUpdates::Service& service, const QString& version)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(service.webHost);
    url.setPort(service.webPort);
    // With the default service and version 2026a the path is /boundaries/releases/download/2026a/
    // followed by the archive's name.
    url.setPath(service.downloadPath + version + u'/' + QString::fromLatin1(TimeZoneUpdates::archiveName));
    return url;
}

// The body of a latest-release answer; fields can be changed before encoding.
inline QJsonObject releaseObject(const TimeZoneUpdates::Service& service, const QString& version,
    const QByteArray& archive, const std::optional<QString>& digest)
{
    // The size and address describe the given archive, so a test of a mismatch changes the file
    // that is served and leaves this description alone.
    QJsonObject asset { { "name", QString::fromLatin1(TimeZoneUpdates::archiveName) },
        { "browser_download_url", assetURL(service, version).toString() }, { "size", archive.size() } };
    // Without a digest the key is left out altogether; it is not written as null.
    if (digest)
        asset.insert("digest", *digest);
    // Another asset comes first in the list, so a reader that takes the first entry instead of
    // looking for the archive's name fails.
    return QJsonObject { { "tag_name", version }, { "draft", false }, { "prerelease", false },
        { "published_at", "2026-05-04T10:11:12Z" },
        { "assets", QJsonArray { QJsonObject { { "name", "other.zip" } }, asset } } };
}

inline QByteArray releaseBody(const TimeZoneUpdates::Service& service, const QString& version,
    const QByteArray& archive, bool withDigest = true)
{
    // The digest is written as "sha256:" followed by the hex of the whole archive.
    return QJsonDocument(
        releaseObject(service, version, archive,
            withDigest ? std::optional<QString>(QStringLiteral("sha256:") + hexSha256(archive))
                       : std::nullopt))
        .toJson();
}

// Canned network operations that record what was asked.
struct FakeNetwork {
    // The state that the operations read and write. They may run on another thread, so each of
    // them takes the lock first.
    struct Shared {
        std::mutex lock;
        TimeZoneUpdates::Answer answer;
        QByteArray file; // what a download writes
        bool downloadOK = true;
        std::optional<qint64> free;
        int gets = 0;
        int downloads = 0;
        // Stays -1 until a download is asked for.
        qint64 lastMaxBytes = -1;
        QMap<QByteArray, QByteArray> lastHeaders;
    };
    // Copies of a FakeNetwork share this one state.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    TimeZoneUpdates::Network operations() const
    {
        // The lambdas hold the shared pointer and not `this`, so the operations stay usable after
        // the FakeNetwork is gone, and the test still sees their counts.
        auto s = shared;
        return {
            [s](const QUrl&, const QMap<QByteArray, QByteArray>& headers) {
                std::lock_guard guard(s->lock);
                ++s->gets;
                s->lastHeaders = headers;
                return s->answer;
            },
            [s](const QUrl&, const QString& file, qint64 maxBytes) {
                std::lock_guard guard(s->lock);
                ++s->downloads;
                s->lastMaxBytes = maxBytes;
                // With downloadOK false nothing is written, and the caller sees a failed download.
                return s->downloadOK && writeBytes(file, s->file);
            },
            [s](const QString&) {
                std::lock_guard guard(s->lock);
                return s->free;
            },
        };
    }
};

} // namespace vt::test
