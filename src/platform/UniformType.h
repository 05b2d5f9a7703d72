#pragma once

#include <QString>

#include <optional>

namespace vt {

// The system's file types, named here by their MIME type names from the
// shared-mime-info database (aliases included).
namespace UniformType {

// The usual file name extension of a type, without the dot; none for a name
// the database does not know or a type without extensions.
std::optional<QString> preferredExtension(const QString& identifier);

} // namespace UniformType
} // namespace vt
