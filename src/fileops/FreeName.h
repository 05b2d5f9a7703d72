#pragma once

#include <QSet>
#include <QString>

namespace vt {

// A free name beside a taken one: "name 2.ext", "name 3.ext" … in the same
// folder, free on disk and not among the names already handed out to the same
// batch, which it joins. Blocking; any thread.
namespace FreeName {

QString next(const QString& path, QSet<QString>& reserved);

} // namespace FreeName
} // namespace vt
