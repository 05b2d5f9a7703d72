#pragma once

#include <QString>

#include <optional>

namespace vt {

// The extended attributes by which catalog packages and their backups are
// recognised. A file system that keeps no attributes reads as none and
// ignores writes.
namespace Identity {

inline constexpr const char* catalogIDKey = "com.vantorelle.catalogID";
inline constexpr const char* originalPathKey = "com.vantorelle.originalPath";

// Writes the value as UTF-8 (up to its first zero character); failures are ignored.
void set(const QString& value, const QString& path, const char* key);

// The attribute's text; none when missing or empty. Invalid UTF-8 becomes
// replacement characters.
std::optional<QString> get(const QString& path, const char* key);

} // namespace Identity
} // namespace vt
