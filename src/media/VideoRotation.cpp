#include "media/VideoRotation.h"

#include <cmath>
#include <numbers>

namespace vt::VideoRotation {

int trackTurns(const MovieInfo::Video& video)
{
    const double angle = std::atan2(video.b, video.a);
    const int turns = int(std::lround(angle / (std::numbers::pi / 2)));
    return ((turns % 4) + 4) % 4;
}

std::optional<Plan> plan(const MovieInfo& movie, int turns)
{
    const int q = turns & 3;
    if (q == 0 || !movie.video || !movie.duration)
        return std::nullopt;
    const MovieInfo::Video& v = *movie.video;
    const QTransform own(v.a, v.b, v.c, v.d, 0, 0);
    const QRectF r1 = own.mapRect(QRectF(0, 0, v.width, v.height));
    const QTransform toOrigin = own * QTransform::fromTranslate(-r1.x(), -r1.y());
    const double a = q * std::numbers::pi * 0.5;
    const QTransform rotation(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
    const QRectF r2 = rotation.mapRect(QRectF(QPointF(0, 0), r1.size()));

    Plan made;
    made.layerTransform = toOrigin * rotation * QTransform::fromTranslate(-r2.x(), -r2.y());
    made.renderSize = QSize(int(std::round(r2.width())), int(std::round(r2.height())));
    const double rate = v.frameRate.value_or(0);
    const double fps = (rate > 0 && std::isfinite(rate)) ? rate : 30;
    made.frameDurationValue = std::llround(Plan::timescale / fps);
    made.duration = *movie.duration;
    made.shownTurns = (trackTurns(v) + q) & 3;
    return made;
}

} // namespace vt::VideoRotation
