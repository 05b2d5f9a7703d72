#pragma once

#include "media/VideoLayout.h"

#include <QString>

#include <optional>

namespace vt {

// A file opened for the media view's player, with what its opening read, so
// the view has the picture's shape and the length before the player tells them.
struct PlayerSource {
    QString path;
    // Clockwise quarter turns beyond the file's own.
    int turns = 0;
    // How its frames are drawn; none for an audio file or a container that said nothing.
    std::optional<VideoLayout> layout;
    std::optional<double> duration; // seconds
};

} // namespace vt
