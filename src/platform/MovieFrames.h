#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// First pictures of movies, decoded with the system's media libraries.
namespace MovieFrames {

// The first decoded frame of the first video track at its stored size and
// orientation (the track's rotation is not applied), as 32-bit BGRA. `typeCode`
// names the container ("mov", "mkv" ...) of a file whose name does not; empty to
// let the content decide. None when there is no video track or nothing decodes.
std::optional<QImage> firstFrame(const QString& filePath, const QString& typeCode = {});

} // namespace MovieFrames
} // namespace vt
