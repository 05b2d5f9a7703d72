#pragma once

#include "platform/Coding.h"
#include "platform/FileIdentity.h"

#include <cstddef>

namespace vt {

// The stored form of a file identity: "volumeID" (text) and "fileID" (unsigned
// integer), both required.
PlistValue encodePlist(const FileIdentity& identity);
Decoded<FileIdentity> decodePlist(const PlistValue& stored, Coding::As<FileIdentity>);

std::size_t qHash(const FileIdentity& identity, std::size_t seed = 0);

} // namespace vt
