#pragma once

#include <QString>

namespace vt {

// The texts of the metadata tool's errors.
namespace ExifToolWords {

QString sessionFailed(const QString& what);
QString lineBreakInArgument(const QString& argumentStart);
QString stalled();

// What failed, for sessionFailed.
QString perlMissing();
QString commandNotEncodable();
QString writeFailed(const QString& reason);
QString exitedUnexpectedly();

} // namespace ExifToolWords
} // namespace vt
