#pragma once

#include "library/ImageAsset.h"

#include <QString>

namespace vt {

// An item whose file went to the Trash.
struct TrashedItem {
    ImageAsset asset;
    qsizetype index = 0;
    QString trashURL; // the file's path in the Trash

    bool operator==(const TrashedItem&) const = default;
};

} // namespace vt
