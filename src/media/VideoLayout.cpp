#include "media/VideoLayout.h"

#include "media/VideoRotation.h"

#include <cmath>

namespace vt {

std::optional<VideoLayout> VideoLayout::ofMovie(const MovieInfo& movie, int turns)
{
    if (!movie.video || !(movie.video->width > 0) || !(movie.video->height > 0))
        return std::nullopt;
    const MovieInfo::Video& v = *movie.video;
    const QSizeF stored(v.width, v.height);
    if (const std::optional<VideoRotation::Plan> plan = VideoRotation::plan(movie, turns))
        return VideoLayout { stored, plan->renderSize, plan->layerTransform };
    // No turn asked for, or one that cannot be made: as the file presents it.
    const VideoRotation::Turned own = VideoRotation::turned(stored, VideoRotation::ownTransform(v), 0);
    return VideoLayout { stored, own.size, own.transform };
}

VideoLayout VideoLayout::ofFrame(const QSize& frame, int frameTurns, int turns)
{
    const VideoRotation::Turned shown = VideoRotation::turned(frame, QTransform(), frameTurns + turns);
    return { QSizeF(frame), shown.size, shown.transform };
}

QTransform VideoLayout::placing(const QSizeF& frame, const QRectF& target) const
{
    if (frame.isEmpty() || shown.isEmpty())
        return {};
    return QTransform::fromScale(stored.width() / frame.width(), stored.height() / frame.height()) * transform
        * QTransform::fromScale(target.width() / shown.width(), target.height() / shown.height())
        * QTransform::fromTranslate(target.x(), target.y());
}

QSize VideoLayout::pictureBounds(const QRectF& target, double scale) const
{
    if (shown.isEmpty() || stored.isEmpty() || target.isEmpty())
        return {};
    const QTransform toTarget
        = transform * QTransform::fromScale(target.width() / shown.width(), target.height() / shown.height());
    // How long a stored pixel's sides come out in the target.
    const double across = std::hypot(toTarget.m11(), toTarget.m12());
    const double down = std::hypot(toTarget.m21(), toTarget.m22());
    return QSize(std::max(1, int(std::lround(stored.width() * across * scale))),
        std::max(1, int(std::lround(stored.height() * down * scale))));
}

} // namespace vt
