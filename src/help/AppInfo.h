#pragma once

#include <QString>

namespace vt {

// What the application says of itself: name, version, build and copyright,
// as set when it was built.
namespace AppInfo {

QString name();
QString version();
// Empty when the build set none.
QString build();
QString copyright();

} // namespace AppInfo
} // namespace vt
