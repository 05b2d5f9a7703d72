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

} // namespace MapWords
} // namespace vt
