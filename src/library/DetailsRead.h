#pragma once

#include "library/AssetMetadata.h"
#include "library/LabelColor.h"

#include <optional>

namespace vt {

// What the pending-details pass read of one file: no metadata when the read
// gave nothing the item can keep. The library holds the reader of these while
// a pass runs, so the record lives beside it.
struct DetailsRead {
    std::optional<AssetMetadata> metadata;
    std::optional<LabelColor> label;
};

} // namespace vt
