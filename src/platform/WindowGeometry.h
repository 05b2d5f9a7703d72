#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QScreen;

namespace vt {

// Where a catalog window opens: on the display it stood on, at the same place
// relative to that display when it is connected; centred on the primary display
// when it is not; filling the primary display's free area for a new catalog.
// Rectangles are in the desktop's global coordinates.
namespace WindowGeometry {

// A display as a catalog records it: its identifier, name and frame then.
struct Display {
    QString uuid;
    QString name;
    QRectF frame;

    bool operator==(const Display&) const = default;
};

// A connected screen: identifier, frame and the frame without panels and docks.
struct Screen {
    QString uuid;
    QRectF frame;
    QRectF visibleFrame;
};

// The identifier of a screen: its connector name, and its serial number when it
// reports one. Empty for no screen or a screen without a name.
QString displayID(const QScreen* screen);
std::optional<Display> display(const QScreen* screen);

// The connected screens, the primary one first.
QList<Screen> screens();
std::optional<Screen> screen(const QString& uuid, const QList<Screen>& screens);

// Shrinks r only as far as needed to fit a, then moves it only as far as needed
// to lie inside a.
QRectF clamp(const QRectF& r, const QRectF& a);

// Whether the two rectangles overlap by at least 60 wide and 40 high.
bool showsEnough(const QRectF& frame, const QRectF& visibleFrame);

QRectF openingFrame(const std::optional<QRectF>& saved, const std::optional<QString>& uuid,
    const std::optional<QRectF>& savedDisplayFrame, const QList<Screen>& screens);
QRectF openingFrame(const std::optional<QRectF>& saved, const std::optional<QString>& uuid,
    const std::optional<QRectF>& savedDisplayFrame);

// The frame a window moves to when it shows too little on every screen: clamped
// into the visible frame of its own screen, else of the main screen, else of the
// first. None when it may stay (or there are no screens).
std::optional<QRectF> snappedFrame(const QRectF& frame, const QList<Screen>& screens,
    const std::optional<QRectF>& ownScreenVisible, const std::optional<QRectF>& mainScreenVisible);

// Room a desktop's title bar and borders take around a window whose frame it
// does not report (decorations drawn by a Wayland compositor).
constexpr double kDesktopFrameRoom = 48;

// Whether a window's frame was laid out by the desktop (maximised, full
// screen, tiled) rather than left where the user put it: such a frame is not
// the window's own to keep or to restore as a floating one. Tiling is not
// reported to applications on every desktop (Wayland's tiled states), so a
// frame that fills the free area across or down, but for the room of a title
// bar and borders, counts as tiled.
bool laidOutByDesktop(const QRectF& frame, const QRectF& area, bool maximizedOrFullScreen);

// Where a new window stands that is asked to stand at `frame` inside `area`:
// fitted into the area, then stepped down and right while `taken` answers true
// for its place and narrowed where the area ends; a step that leaves too
// little room starts again near the area's corner. Never smaller than
// `minimum` (the window could not be): such a window moves up and left
// instead. The result lies inside the area, cut to it where even the minimum
// is larger. Without an area the frame only steps.
QRect cascadedFrame(const QRect& frame, const QRect& area, const QSize& minimum,
    const std::function<bool(const QPoint&)>& taken);

// A stored frame: four numbers; any other count is no frame.
std::optional<QRectF> frameFromNumbers(const QList<double>& numbers);
QList<double> numbersFromFrame(const QRectF& frame);

} // namespace WindowGeometry
} // namespace vt
