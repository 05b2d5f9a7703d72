#pragma once

#include <QHash>
#include <QUuid>

namespace vt {

// The widths a catalog's content needs, as its content view measured them,
// by the catalog's document ID; the window widens itself to fit them.
namespace WindowFit {

struct Parts {
    double root = 0; // the content's root view
    double paneContent = 0;
    double pane = 0;
    double rowNeeds = 0; // the item view and the info pane side by side
    double statusNeeds = 0; // the status bar
};

QHash<QUuid, Parts>& parts();

// Stores the root width; only a changed one posts "VT.windowFitChanged" with
// the document ID.
void noteRoot(const QUuid& documentID, double root);
// Store their widths without posting.
void noteRowNeeds(const QUuid& documentID, double width);
void noteStatusNeeds(const QUuid& documentID, double width);

inline const QString changed = QStringLiteral("VT.windowFitChanged");

// What the fit check does to a window whose content is `width` wide, with a
// minimum content width and a frame on a screen's visible area (none when
// the window is on no screen).
struct Frame {
    double x = 0;
    double width = 0;
};
struct Fit {
    double minimumWidth = 0; // the new minimum content width
    std::optional<Frame> frame; // the new frame; none when the window fits
};
Fit check(const Parts& needs, double width, double minimumWidth, const Frame& frame,
    std::optional<std::pair<double, double>> visibleX);

} // namespace WindowFit
} // namespace vt
