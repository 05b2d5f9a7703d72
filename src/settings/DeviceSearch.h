#pragma once

#include "capture/GPSDevicesCount.h"

#include <QList>
#include <QString>

namespace vt {

// The search of the "GPS Devices" tab.
namespace DeviceSearch {

// The rows whose name contains the search (trimmed of spaces and tabs),
// ignoring case and accents, in their order; all rows for a blank search.
QList<GPSDevices::Row> shown(const QList<GPSDevices::Row>& rows, const QString& search);

// The text with its accents dropped and its case folded.
QString folded(const QString& text);

} // namespace DeviceSearch
} // namespace vt
