#include "media/PlaybackClock.h"

#include "media/MediaWords.h"

#include <cmath>

namespace vt::PlaybackClock {

QString text(double seconds)
{
    if (std::isnan(seconds) || std::isinf(seconds) || (seconds < 0) || seconds >= 9.2e18)
        return MediaWords::clockPlaceholder();
    const qint64 n = qint64(std::floor(seconds));
    if (n < 3600)
        return QString::asprintf("%lld:%02lld", n / 60, n % 60);
    return QString::asprintf("%lld:%02lld:%02lld", n / 3600, (n / 60) % 60, n % 60);
}

QString pair(double position, double duration)
{
    return text(position) + QStringLiteral(" / ") + text(duration);
}

} // namespace vt::PlaybackClock
