#pragma once

#include <QSet>
#include <QUuid>

namespace vt {

class ImageLibrary;

// Which video plays inside its grid tile: at most one, through the library's
// published gridPlayingID. Main thread.
namespace GridPlayback {

// False only when the item's details found its video unplayable.
bool videoCanPlay(const ImageLibrary& library, const QUuid& id);
// Starts, stops, or after its end restarts the video in its tile.
void toggle(ImageLibrary& library, const QUuid& id);
// Every removal calls it before its items go.
void stopIfRemoving(ImageLibrary& library, const QSet<QUuid>& ids);

} // namespace GridPlayback
} // namespace vt
