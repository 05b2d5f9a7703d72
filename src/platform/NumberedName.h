#pragma once

#include <QString>

namespace vt {

// Where a number goes in a file name made free beside a taken one:
// "IMG_0001.JPG" becomes "IMG_0001 2.JPG", "notes" becomes "notes 2". The
// one rule for the Trash's own names and the names of files put back or moved.
namespace NumberedName {

// The name as the base and the extension after its last dot; a leading dot
// and a dot at the end belong to the base.
struct Parts {
    QString base;
    QString extension; // without its dot; empty when none
};
Parts split(const QString& name);

// "base n.extension", or "base n" without an extension.
QString join(const Parts& parts, qint64 n);

} // namespace NumberedName
} // namespace vt
