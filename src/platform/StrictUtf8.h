#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vt {

// Bytes read as UTF-8 only when all of them are: a bad or cut sequence gives none.
namespace StrictUtf8 {

std::optional<QString> decode(QByteArrayView bytes);

} // namespace StrictUtf8
} // namespace vt
