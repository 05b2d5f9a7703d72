#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// Identifies files that carry no filename extension by their leading bytes. The
// result is a short code spelled like the usual extension ("jpg", "mov" ...), so
// the extension sets apply to it unchanged. Codes found for extension-less files
// are remembered per path text for the whole run.
namespace ContentType {

// How many leading bytes the callers read.
inline constexpr qint64 headSize = 512;

// The type code of a file's leading bytes, or none. Pure.
std::optional<QString> identify(const QByteArray& head);

// Reads up to headSize bytes of the file and identifies them; none when the file
// cannot be opened. Does not remember the result.
std::optional<QString> identify(const QString& filePath);

// The code remembered for this exact path text, or none.
std::optional<QString> known(const QString& filePath);

// Remembers a code for a path without an extension; ignored for a path that has
// an extension or for an empty code. Replaces an earlier code.
void remember(const QString& filePath, const QString& code);

} // namespace ContentType
} // namespace vt
