#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

namespace vt {

// The widths the pieces of each catalog window need, so that the window's
// controller can widen the window when its content no longer fits. Keyed by
// the library's document ID; main thread only, kept for the whole run.
namespace WindowFit {

struct Parts {
    double root = 0; // the laid-out width of the whole content
    double rowNeeds = 0; // the narrowest work area
    double statusNeeds = 0; // what the status bar needs
    bool operator==(const Parts&) const = default;
};

// "VT.windowFitChanged", posted on the shared notification centre with the
// document ID (a QUuid) under the user-info key "documentID".
QString changed();
QString documentIDKey();

const QHash<QUuid, Parts>& parts();
// All 0 when nothing was noted for the catalog.
Parts partsOf(const QUuid& documentID);

// Posts `changed` when the entry is new or its root width differs.
void noteRoot(const QUuid& documentID, double width);
// Neither compares nor posts: the next fit check picks them up.
void noteRowNeeds(const QUuid& documentID, double width);
void noteStatusNeeds(const QUuid& documentID, double width);

} // namespace WindowFit
} // namespace vt
