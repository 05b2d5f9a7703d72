#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace vt {

// GoPro camera names by the first two parts of their firmware code.
namespace GoProFirmware {

const QMap<QString, QString>& cameras();
// "GoPro " and the camera name ("HD9.01.01.60.00" gives "GoPro HERO9 Black").
std::optional<QString> device(const std::optional<QString>& firmware);

} // namespace GoProFirmware
} // namespace vt
