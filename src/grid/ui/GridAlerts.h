#pragma once

#include "grid/GridAlertTexts.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

class QWidget;

namespace vt {

class ImageLibrary;

// The alerts that explain why an item's file cannot be used and offer the
// way out. Each shows one turn later and checks the library again then.
namespace GridAlerts {

// Sends a window command such as "relocateSelected:".
using Command = std::function<bool(const QString& action)>;

void presentMissing(const QUuid& id, ImageLibrary& library, QWidget* window, Command command);
void presentReplaced(
    const QUuid& id, ImageLibrary& library, std::optional<GridAlertTexts::ReplacedChoice> only);
// Beeps at once; the alert follows unless its situation was silenced.
void presentRefusedDrag(
    const QList<QUuid>& draggedIDs, ImageLibrary& library, QWidget* window, Command command);

} // namespace GridAlerts
} // namespace vt
