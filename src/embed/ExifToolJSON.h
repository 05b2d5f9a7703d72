#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vt {

// Reading ExifTool's "-j" replies, which may carry warning lines around the array.
namespace ExifToolJSON {

// The text from the first "[" through the last "]" as an array of objects with
// at least one; none otherwise.
std::optional<QJsonArray> objects(const QString& reply);
std::optional<QJsonObject> firstObject(const QString& reply);

} // namespace ExifToolJSON
} // namespace vt
