#pragma once

#include <QString>

namespace vt {

// What the application says of itself: name, version, build and copyright,
// as set when it was built.
namespace AppInfo {

QString name();
QString version();
// The name the build was given, else the commit it was built from.
QString build();
QString copyright();

} // namespace AppInfo
} // namespace vt
