/*
 * Turns a zip of boundary data into map bytes in two stages. convertZip picks the single shapefile
 * and the .dbf of the same name out of the archive and extracts both; convert pairs shapes with
 * names by record number and feeds the rings to ZoneDetectBuilder. Problems found on the way leave
 * as ConvertError, and the result is returned in memory.
 */
#include "timezones/TimeZoneMapBuilder.h"

#include "platform/RegularFile.h"
#include "timezones/ShapefileRecords.h"
#include "timezones/ZipArchive.h"
#include "timezones/ZoneDetectBuilder.h"

#include <QFile>

namespace vt::TimeZoneMapBuilder {

QString notice()
{
    // 210 bytes: header strings must stay below 256.
    return QStringLiteral(
        "Contains information from timezone-boundary-builder, made available under the Open "
        "Database License (ODbL): opendatacommons.org/licenses/odbl/1-0/ - (c) OpenStreetMap "
        "contributors and timezone-boundary-builder.");
}

QByteArray convertZip(const QString& zipPath)
{
    const RegularFile regular = RegularFile::open(zipPath);
    QFile file;
    if (!regular.attach(file))
        throw ConvertError::zip(QStringLiteral("cannot be read"));
    const QByteArray bytes = file.readAll();
    // readAll gives back whatever it got and reports no error itself, so a read that broke off
    // midway shows only here.
    if (file.error() != QFileDevice::NoError)
        throw ConvertError::zip(QStringLiteral("cannot be read"));
    file.close();

    const ZipArchive archive(bytes);
    std::vector<const ZipArchive::Entry*> shapefiles;
    for (const auto& entry : archive.entries()) {
        // The extension matches in any case. Skipping __MACOSX keeps a zip packed on a Mac, with
        // its shadow copy of each file, at one shapefile.
        if (entry.name.toLower().endsWith(QLatin1String(".shp")) && !entry.name.contains(QLatin1String(".."))
            && !entry.name.startsWith(QLatin1String("__MACOSX")))
            shapefiles.push_back(&entry);
    }
    if (shapefiles.size() != 1)
        throw ConvertError::zip(QStringLiteral("%1 shapefiles in it (one expected)").arg(shapefiles.size()));
    const ZipArchive::Entry& shp = *shapefiles.front();
    // The folder stays in the name, so both files must sit side by side: data/Zones.SHP looks for
    // data/zones.dbf, compared in lower case.
    const QString dbfName = shp.name.left(shp.name.size() - 4).toLower() + QStringLiteral(".dbf");
    const ZipArchive::Entry* dbf = nullptr;
    for (const auto& entry : archive.entries()) {
        if (entry.name.toLower() == dbfName) {
            dbf = &entry;
            break;
        }
    }
    if (!dbf)
        throw ConvertError::zip(QStringLiteral("no .dbf beside the .shp"));
    const QByteArray dbfBytes = archive.extract(*dbf);
    const QByteArray shpBytes = archive.extract(shp);
    return convert(shpBytes, dbfBytes);
}

QByteArray convert(const QByteArray& shp, const QByteArray& dbf)
{
    const QStringList names = ShapefileRecords::tzids(dbf);
    ZoneDetectBuilder builder(
        21, notice(), { QStringLiteral("TimezoneIdPrefix"), QStringLiteral("TimezoneId") });
    builder.setZones(names);
    try {
        const std::int64_t records
            = ShapefileRecords::forEachRing(shp, [&](std::int64_t n, const ShapefileRecords::Ring& ring) {
                  // Record numbers index the names from 0: with 3 names, n = 3 is already one
                  // shape too many.
                  if (n >= names.size())
                      throw ConvertError::shapefile(QStringLiteral("more shapes than names"));
                  builder.addRing(std::int32_t(n), ring);
              });
        // The other direction: 5 names for 4 shapes passes the test above for every ring, yet the
        // two files do not belong together.
        if (records != names.size())
            throw ConvertError::shapefile(
                QStringLiteral("%1 names for %2 shapes").arg(names.size()).arg(records));
        const std::string bytes = builder.build();
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    } catch (const ZoneDetectBuilder::BuildError& error) {
        // Translated so that callers need to catch only ConvertError for bad input.
        throw ConvertError::build(error.description());
    }
}

} // namespace vt::TimeZoneMapBuilder
