#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vt {

// One text item of a GoPro GPMF stream (such as "MINF", the camera model).
namespace GPMF {

std::optional<QString> text(const QByteArray& key, QByteArrayView stream);

} // namespace GPMF
} // namespace vt
