#pragma once

#include "library/EditSnapshot.h"

#include <QSet>
#include <QUuid>

namespace vt {

// The unsaved edits a find record's texts are made of: captions, text and
// list fields and Location Shown places. Ratings and orientations are among
// the fixed values, which every run reads anew.
namespace FindEdits {

// The snapshot's searched edits alone.
EditSnapshot searched(const EditSnapshot& edits);

// The items whose searched edits differ between the two snapshots: edited,
// edited otherwise or no longer edited. Maps the two share cost nothing.
QSet<QUuid> changed(const EditSnapshot& before, const EditSnapshot& after);

} // namespace FindEdits
} // namespace vt
