#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace vt {

// The next free file name in a folder: "IMG_0001 2.JPG", "Trip 3.jpg" after
// "Trip 2.jpg". Used by the undo and redo of moves and of the Trash.
namespace FreeNameText {

// The path of a free name beside `taken`, skipping names that exist or whose
// lower-cased path is in `reserved`; adds the chosen lower-cased path to it.
// The default check finds a name taken by any directory entry, a dangling link too.
QString next(const QString& taken, QSet<QString>& reserved);
QString next(
    const QString& taken, QSet<QString>& reserved, const std::function<bool(const QString&)>& exists);

} // namespace FreeNameText
} // namespace vt
