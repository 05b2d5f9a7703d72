#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vt {

// The system symbol names the window content uses, drawn as the project's own
// small SVG icons through one table.
namespace Symbols {

// The SVG text of a symbol, drawn in `color`; empty for an unknown name.
QByteArray svg(const QString& name, const QColor& color);
QIcon icon(const QString& name, const QColor& color, int side = 16);
bool known(const QString& name);

} // namespace Symbols
} // namespace vt
