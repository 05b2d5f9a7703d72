/*
 * Holds the message for a selection of nothing but audio files.
 */
#include "slideshow/SlideshowWords.h"

namespace vt::SlideshowWords {

QString onlyAudio()
{
    return QStringLiteral("Nothing to show: the selection has only audio files.");
}

} // namespace vt::SlideshowWords
