#pragma once

#include <QString>

namespace vt {

// The map window's texts.
namespace MapWords {

QString windowTitle(); // "Map"
// "Map - " and the catalog's name, or "this catalog" without one.
QString windowTitle(const QString& catalogName);
QString fixFlaggedSubtitle();
QString zoomIn();
QString zoomOut();
QString resetLoupe(); // "Reset Loupe"
QString loupeZoom(); // "Loupe Zoom"
QString outerLevel(); // "Outer"
QString innerLevel(); // "Inner"
QString followMain(); // "Follow Main"
QString styleName(int index); // "Standard (Light)" … "Hybrid", in the styles' order
QString collapsePanel(); // "Collapse Loupe Zoom Panel"
QString expandPanel(); // "Expand Loupe Zoom Panel"

} // namespace MapWords
} // namespace vt
