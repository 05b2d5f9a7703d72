#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

// First pictures of movies, decoded with the system's media libraries.
namespace MovieFrames {

// The first decoded frame of the first video track at its stored size and
// orientation (the track's rotation is not applied), as 32-bit BGRA. `typeCode`
// names the container ("mov", "mkv" ...) of a file whose name does not; empty to
// let the content decide. None when there is no video track or nothing decodes.
std::optional<QImage> firstFrame(const QString& filePath, const QString& typeCode = {});

// The poster frame: the frame at a tenth of the movie's length but at most
// 1 s in (0 when the length is unknown), within half a second, turned by the
// track's display matrix. `atSeconds` receives the time asked for.
std::optional<QImage> posterFrame(
    const QString& filePath, const QString& typeCode = {}, double* atSeconds = nullptr);

// The frame at the time `when` picks from the movie's length in seconds (0
// when unknown), within half a second, turned by the track's display matrix.
std::optional<QImage> frameAt(const QString& filePath, const std::function<double(double duration)>& when,
    const QString& typeCode = {}, double* atSeconds = nullptr);

} // namespace MovieFrames
} // namespace vt
