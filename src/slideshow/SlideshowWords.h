#pragma once

#include <QString>

namespace vt {

// The slideshow's texts.
namespace SlideshowWords {
QString onlyAudio();
} // namespace SlideshowWords

} // namespace vt
