#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The head of a JPEG file: every segment up to and including the header of the
// first scan, closed by an end-of-image marker, so that metadata readers get a
// small complete stream without the picture data.
namespace JPEGHead {

inline constexpr qsizetype bufferLimit = 4 * 1024 * 1024;
inline constexpr int readLimit = 8;
inline constexpr int markerLimit = 1000;
inline constexpr qsizetype readSize = 65536;

// None when the file cannot be opened, is no JPEG, breaks the marker rules before
// its first scan, or needs more than the limits allow.
std::optional<QByteArray> read(const QString& filePath);
// The same over an open descriptor the caller keeps and closes.
std::optional<QByteArray> read(int fileDescriptor);

} // namespace JPEGHead
} // namespace vt
