#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vt {

// Reads the polygons of an ESRI shapefile (.shp) and the zone names of its
// table (.dbf) from memory. Failures throw TimeZoneMapBuilder::ConvertError of
// the shapefile kind.
namespace ShapefileRecords {

// (latitude, longitude) pairs in degrees, as stored (closing point included).
using Ring = std::vector<std::pair<double, double>>;

// Calls the action once per ring with its 0-based record number; returns the
// number of records read, null records included. An error thrown by the
// action ends the walk and is passed on.
std::int64_t forEachRing(const QByteArray& shp, const std::function<void(std::int64_t, const Ring&)>& action);

// The "tzid" column of the table, one name per record.
QStringList tzids(const QByteArray& dbf);

} // namespace ShapefileRecords
} // namespace vt
