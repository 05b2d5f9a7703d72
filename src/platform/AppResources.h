#pragma once

#include <QString>

namespace vt {

// The application's resource folder: "resources" beside the executable (the
// build folder's layout), else "../share/vantorelle" beside it (an installed
// layout), else the resources of the build tree the program was built in (so
// that test executables in subfolders find them). Empty when none exists.
namespace AppResources {

QString folder();

// A named entry of the resource folder, when it exists.
QString path(const QString& name);

} // namespace AppResources
} // namespace vt
