#pragma once

#include "slideshow/SlideshowTilePlayer.h"

#include <QImage>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace vt {

// The state of one tile. An empty slot has every optional part unset and
// videoState still.
struct SlideshowTileSlot {
    // still: a photo, a document picture or nothing; waiting: a video waits
    // for a free video place; playing: its video plays now; finished: its
    // video ended or was stopped and the tile holds its last picture.
    enum class VideoState { still, waiting, playing, finished };

    std::optional<QUuid> currentID;
    // The file whose picture the tile shows (a photo, or a video's still).
    std::optional<QString> photoURL;
    std::shared_ptr<SlideshowTilePlayer> player;
    // A held frame of a video, shown while the video does not play.
    QImage stillImage;
    VideoState videoState = VideoState::still;

    bool operator==(const SlideshowTileSlot& other) const
    {
        return currentID == other.currentID && photoURL == other.photoURL && player == other.player
            && stillImage.cacheKey() == other.stillImage.cacheKey() && videoState == other.videoState;
    }
};

} // namespace vt
