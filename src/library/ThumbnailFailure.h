#pragma once

#include "filestate/FileStamp.h"

#include <QDateTime>

#include <optional>

namespace vt {

// The failed tries at making an item's picture.
struct ThumbnailFailure {
    int tries = 0;
    QDateTime last;
    // The file's stamp when the picture last failed.
    std::optional<FileStamp> stamp;
    bool operator==(const ThumbnailFailure&) const = default;
};

} // namespace vt
