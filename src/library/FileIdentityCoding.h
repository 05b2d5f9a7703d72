#pragma once

#include "platform/Coding.h"
#include "platform/FileIdentity.h"

#include <cstddef>
#include <optional>

namespace vt {

// The stored form of a file identity: "volumeID" (text) and "fileID" (unsigned
// integer), both required, and the origin under a key of this program's own,
// "vtFileOrigin" ("b…" or "g…"), when the identity has one. Other programs
// reading the catalog see the volume's text alone.
PlistValue encodePlist(const FileIdentity& identity);
Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>);

inline constexpr const char* kFileOriginKey = "vtFileOrigin";

// The identity of a stored record. Without the origin key, a "volumeID" of the
// form an earlier version wrote, the volume's text, a NUL and an origin, gives
// both; any other text is the volume's, kept whole.
FileIdentity storedIdentity(const QString& volumeID, quint64 fileID, const std::optional<QString>& origin);
// The origin's stored text, none without one.
std::optional<QString> storedOrigin(const FileIdentity& identity);

std::size_t qHash(const FileIdentity& identity, std::size_t seed = 0);

} // namespace vt
