#pragma once

#include "find/FindRecord.h"

#include <QHash>
#include <QUuid>

namespace vt {

class ImageAsset;
struct EditSnapshot;

// The searchable record of one item, from its stored facts and the catalog's
// unsaved edits (which win over the file's values). Reads only its arguments:
// the snapshot is taken on the main thread, the record is made on the find's
// worker. No file is touched.
namespace FindRecords {

FindRecord build(
    const ImageAsset& item, const EditSnapshot& edits, const QHash<QUuid, int>& ratings, bool pending);

} // namespace FindRecords
} // namespace vt
