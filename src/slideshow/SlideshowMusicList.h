#pragma once

#include <QStringList>

namespace vt {

class ImageLibrary;

// The background music of a show: the shown list's audio files that can be
// played now, in shown order. Missing, changed, trashed, offline and
// unplayable items are left out; items only in the cloud stay.
namespace SlideshowMusicList {

QStringList tracks(const ImageLibrary& library);

} // namespace SlideshowMusicList
} // namespace vt
