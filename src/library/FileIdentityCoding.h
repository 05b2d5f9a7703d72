#pragma once

#include "platform/Coding.h"
#include "platform/FileIdentity.h"

#include <cstddef>

namespace vt {

// The stored form of a file identity: "volumeID" (text) and "fileID" (unsigned
// integer), both required.
PlistValue encodePlist(const FileIdentity& identity);
Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>);

// The stored "volumeID" text carries the origin after the volume's text and a
// NUL, which no volume text holds (they come from the system's C strings), so
// the record keeps its two keys. A text without a NUL is a volume alone, as
// earlier versions stored it; what follows a NUL and is no origin is left out.
QString storedVolumeID(const FileIdentity& identity);
FileIdentity storedIdentity(const QString& storedVolumeID, quint64 fileID);

std::size_t qHash(const FileIdentity& identity, std::size_t seed = 0);

} // namespace vt
