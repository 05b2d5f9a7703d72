#pragma once

#include "support/TestSupport.h"

#include <QColor>
#include <QString>

namespace vt::test {

// Two one-second songs made by ffmpeg in a test's folder: "a.mp3" without a
// picture, "b.mp3" with a cover of one colour.
struct AudioClips {
    QString bare;
    QString covered;
    QColor coverColour { 30, 150, 90 };

    // Empty paths, with `why` set, when ffmpeg is missing or fails.
    static AudioClips make(const TempFolder& folder, QString* why);
};

} // namespace vt::test
