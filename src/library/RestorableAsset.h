#pragma once

#include "library/ImageAsset.h"
#include "library/StoredPicture.h"

#include <optional>

namespace vt {

// An item taken out of the catalog, with what is needed to put it back.
struct RestorableAsset {
    ImageAsset asset;
    // Its position in the item list when it was taken out, from 0.
    qsizetype index = 0;
    // Kept only when the file cannot give a new picture.
    std::optional<StoredPicture> thumbnail;

    bool operator==(const RestorableAsset&) const = default;
};

} // namespace vt
