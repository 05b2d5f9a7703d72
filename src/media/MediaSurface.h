#pragma once

#include "media/MediaPicture.h"
#include "media/PlayerSource.h"

#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// What the media view's coordinator asks of the view that shows the item: a
// picture, a player for a video or an audio file, a notice. Main thread.
class MediaSurface {
public:
    virtual ~MediaSurface() = default;

    // Shows a picture, or none; hides the notice, and resets the pan when the
    // picture is the first of a newly shown item.
    virtual void setFullImage(std::optional<MediaPicture> picture) = 0;
    virtual bool hasPicture() const = 0;
    // Turns the picture shown by quarter turns clockwise, at once.
    virtual void turnPicture(int quarterTurns) = 0;
    // An item is shown or on its way; without one the view says so.
    virtual void setHasSubject(bool hasSubject) = 0;
    virtual void setResetPanOnArrival(bool reset) = 0;
    virtual void setNotice(const std::optional<QString>& text) = 0;

    // An empty player, for a video or an audio file, with its spinner.
    virtual void showPlayer(bool audio, bool play) = 0;
    // The opened file goes into the player shown, drawn as its layout says.
    virtual void setPlayerSource(const PlayerSource& source) = 0;
    // The turns of the video shown change, and with them its layout; a paused
    // frame is drawn anew.
    virtual void setVideoTurns(int turns, const std::optional<VideoLayout>& layout) = 0;
    virtual void setAudioArt(const std::optional<QImage>& art) = 0;
    virtual void hideVideo() = 0;
    virtual bool showingVideo() const = 0;

    // The longer side of the view in device pixels; 0 when it has no size.
    virtual int decodeSide() const = 0;
};

} // namespace vt
