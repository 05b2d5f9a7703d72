/*
 * Computes where windows open, cascade and snap back, as plain arithmetic on rectangles. Only the
 * functions taking a QScreen and screens() ask Qt about displays; the others work on the lists and
 * rectangles passed in, so they can run without a real desktop. clamp and showsEnough carry the
 * shared rules: openingFrame and snappedFrame use them to decide whether a frame may stay and
 * where it goes otherwise. Code that falls back to the first screen relies on screens() listing
 * the primary one first.
 */
#include "platform/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace vt::WindowGeometry {

namespace {

constexpr double kMinVisibleWidth = 60;
constexpr double kMinVisibleHeight = 40;

Screen describe(const QScreen* screen)
{
    return Screen { displayID(screen), QRectF(screen->geometry()), QRectF(screen->availableGeometry()) };
}

} // namespace

QString displayID(const QScreen* screen)
{
    if (!screen || screen->name().isEmpty())
        return {};
    const QString serial = screen->serialNumber().trimmed();
    return serial.isEmpty() ? screen->name() : screen->name() + QLatin1Char('/') + serial;
}

std::optional<Display> display(const QScreen* screen)
{
    const QString id = displayID(screen);
    if (id.isEmpty())
        return std::nullopt;
    return Display { id, screen->name(), QRectF(screen->geometry()) };
}

QList<Screen> screens()
{
    QList<Screen> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        list << describe(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            list << describe(screen);
    }
    return list;
}

std::optional<Screen> screen(const QString& uuid, const QList<Screen>& screens)
{
    for (const Screen& s : screens) {
        // A nameless screen has an empty identifier and must not match an empty recorded one.
        if (!s.uuid.isEmpty() && s.uuid == uuid)
            return s;
    }
    return std::nullopt;
}

QRectF clamp(const QRectF& r, const QRectF& a)
{
    // The size is cut first, so the far limit for x is never left of the area's own edge. In an
    // area from 0 to 1920, a frame at 1800 and 800 wide moves to 1120.
    const double w = std::min(r.width(), a.width());
    const double h = std::min(r.height(), a.height());
    const double x = std::min(a.x() + a.width() - w, std::max(a.x(), r.x()));
    const double y = std::min(a.y() + a.height() - h, std::max(a.y(), r.y()));
    return QRectF(x, y, w, h);
}

bool showsEnough(const QRectF& frame, const QRectF& visibleFrame)
{
    const double left = std::max(frame.x(), visibleFrame.x());
    const double right = std::min(frame.x() + frame.width(), visibleFrame.x() + visibleFrame.width());
    const double top = std::max(frame.y(), visibleFrame.y());
    const double bottom = std::min(frame.y() + frame.height(), visibleFrame.y() + visibleFrame.height());
    // Rectangles that don't meet give a negative extent and fail. A frame narrower than 60 or
    // lower than 40 fails even when wholly visible.
    return right - left >= kMinVisibleWidth && bottom - top >= kMinVisibleHeight;
}

QRectF openingFrame(const std::optional<QRectF>& saved, const std::optional<QString>& uuid,
    const std::optional<QRectF>& savedDisplayFrame, const QList<Screen>& screens)
{
    if (saved && uuid) {
        if (const auto s = screen(*uuid, screens)) {
            QRectF frame = *saved;
            // Keeps the place relative to the display: a frame at x 2020 on a display then at 1920
            // opens at 100 when that display is now at 0.
            if (savedDisplayFrame)
                frame.translate(s->frame.x() - savedDisplayFrame->x(), s->frame.y() - savedDisplayFrame->y());
            return clamp(frame, s->visibleFrame);
        }
    }
    if (screens.isEmpty())
        return saved ? *saved : QRectF(0, 0, 1000, 700);
    const QRectF v = screens.first().visibleFrame;
    if (!saved)
        return v;
    // Only a frame recorded without a display may stay where it was. With a display that is not
    // connected, its coordinates refer to a place that is gone, so it is centred below.
    if (!uuid) {
        for (const Screen& s : screens) {
            if (showsEnough(*saved, s.visibleFrame))
                return *saved;
        }
    }
    const double w = std::min(v.width(), saved->width());
    const double h = std::min(v.height(), saved->height());
    return QRectF(v.center().x() - w / 2, v.center().y() - h / 2, w, h);
}

QRectF openingFrame(const std::optional<QRectF>& saved, const std::optional<QString>& uuid,
    const std::optional<QRectF>& savedDisplayFrame)
{
    return openingFrame(saved, uuid, savedDisplayFrame, screens());
}

QRect cascadedFrame(const QRect& frame, const QRect& area, const QSize& minimum,
    const std::function<bool(const QPoint&)>& taken)
{
    constexpr int step = 24;
    // Stepping narrows a window down to this before it starts again at the corner.
    const QSize smallest(400, 300);
    const auto fit = [&](QRect r) {
        if (!area.isValid())
            return r;
        // The minimum wins over the wanted width, but the area wins over the minimum: with an area
        // of 1000 and a minimum of 1200 the result is 1000. This also keeps the clamp bounds below
        // in order.
        r.setWidth(std::max(std::min(r.width(), area.width()), std::min(minimum.width(), area.width())));
        r.setHeight(std::max(std::min(r.height(), area.height()), std::min(minimum.height(), area.height())));
        // QRect's right() is left + width - 1, hence the + 1: in an area 1000 wide from 0, a frame
        // 600 wide may start at 400 at most.
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
        return r;
    };
    QRect target = fit(frame);
    // After 40 steps the last place is used even if taken, so the loop ends whatever the callback
    // answers.
    for (int tries = 0; tries < 40 && taken(target.topLeft()); ++tries) {
        target.translate(step, step);
        if (!area.isValid())
            continue;
        // setRight moves only the edge, so the window narrows: stepping from left 396 to 420 at
        // width 600 in an area ending at 999 leaves 580.
        if (target.right() > area.right())
            target.setRight(area.right());
        if (target.bottom() > area.bottom())
            target.setBottom(area.bottom());
        // Restarts with the original size, shifted by 0 to 32 pixels so that successive rounds
        // differ: try 7 gives 7 % 5 * 8 = 16.
        if (target.width() < smallest.width() || target.height() < smallest.height())
            target = QRect(area.topLeft() + QPoint(tries % 5 * 8, tries % 5 * 8), frame.size());
        // Widening back to the minimum may cross the area's edge again; fit then moves the window
        // left or up.
        target = fit(target);
    }
    return target;
}

std::optional<QRectF> snappedFrame(const QRectF& frame, const QList<Screen>& screens,
    const std::optional<QRectF>& ownScreenVisible, const std::optional<QRectF>& mainScreenVisible)
{
    for (const Screen& s : screens) {
        if (showsEnough(frame, s.visibleFrame))
            return std::nullopt;
    }
    std::optional<QRectF> area = ownScreenVisible ? ownScreenVisible : mainScreenVisible;
    if (!area && !screens.isEmpty())
        area = screens.first().visibleFrame;
    if (!area)
        return std::nullopt;
    return clamp(frame, *area);
}

bool laidOutByDesktop(const QRectF& frame, const QRectF& area, bool maximizedOrFullScreen)
{
    if (maximizedOrFullScreen)
        return true;
    if (!area.isValid() || !frame.isValid())
        return false;
    // One direction is enough, since a window tiled to half the screen fills only its height: in
    // an area 1080 high, 1032 or more counts.
    return frame.width() >= area.width() - kDesktopFrameRoom
        || frame.height() >= area.height() - kDesktopFrameRoom;
}

std::optional<QRectF> frameFromNumbers(const QList<double>& numbers)
{
    // Only the count is checked, not the values. The order x, y, width, height matches
    // numbersFromFrame, so a stored frame reads back the same.
    if (numbers.size() != 4)
        return std::nullopt;
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QList<double> numbersFromFrame(const QRectF& frame)
{
    return { frame.x(), frame.y(), frame.width(), frame.height() };
}

} // namespace vt::WindowGeometry
