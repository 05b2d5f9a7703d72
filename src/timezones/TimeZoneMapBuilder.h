#pragma once

#include "timezones/ConvertError.h"

#include <QByteArray>
#include <QString>

namespace vt {

// Turns published boundary data (a zip holding one shapefile with a "tzid"
// column) into a boundary map file. Every failure throws ConvertError.
namespace TimeZoneMapBuilder {

// The attribution written into every map's header.
QString notice();

// Map file bytes from the path of a zip archive.
QByteArray convertZip(const QString& zipPath);
// Map file bytes from the .shp and .dbf contents.
QByteArray convert(const QByteArray& shp, const QByteArray& dbf);

} // namespace TimeZoneMapBuilder
} // namespace vt
