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

QTransform ownTransform(const MovieInfo::Video& video)
{
    return QTransform(video.a, video.b, video.c, video.d, 0, 0);
}

Turned turned(const QSizeF& stored, const QTransform& own, int turns)
{
    const QRectF r1 = own.mapRect(QRectF(QPointF(0, 0), stored));
    const QTransform toOrigin = own * QTransform::fromTranslate(-r1.x(), -r1.y());
    const double a = (turns & 3) * std::numbers::pi * 0.5;
    const QTransform rotation(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
    const QRectF r2 = rotation.mapRect(QRectF(QPointF(0, 0), r1.size()));
    // The trigonometry leaves tiny errors such as 1080.0000000000002.
    return { QSize(int(std::round(r2.width())), int(std::round(r2.height()))),
        toOrigin * rotation * QTransform::fromTranslate(-r2.x(), -r2.y()) };
}

std::optional<Plan> plan(const MovieInfo& movie, int turns)
{
    const int q = turns & 3;
    if (q == 0 || !movie.video || !movie.duration)
        return std::nullopt;
    const MovieInfo::Video& v = *movie.video;
    const Turned shown = turned(QSizeF(v.width, v.height), ownTransform(v), q);

    Plan made;
    made.layerTransform = shown.transform;
    made.renderSize = shown.size;
    const double rate = v.frameRate.value_or(0);
    const double fps = (rate > 0 && std::isfinite(rate)) ? rate : 30;
    made.frameDurationValue = std::llround(Plan::timescale / fps);
    made.duration = *movie.duration;
    made.shownTurns = (trackTurns(v) + q) & 3;
    return made;
}

} // namespace vt::VideoRotation
