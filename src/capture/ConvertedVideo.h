#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vt {

// Movies remade by a converting program, whose header time may be only the
// time of the conversion.
namespace ConvertedVideo {

// The first text naming a converter ("Lavf", "HandBrake", any case), whole.
std::optional<QString> converter(const QList<std::optional<QString>>& texts);
// Whether the instant lies within 600 s of the file's creation-to-modification window.
bool isExportTime(const QDateTime& instant, const std::optional<QDateTime>& created,
    const std::optional<QDateTime>& modified);

} // namespace ConvertedVideo
} // namespace vt
