#pragma once

#include <QString>

#include <optional>

namespace vt {

// Where a catalog may be saved: a package is a folder "Name.vantorelle", and
// a catalog is never saved inside another one.
namespace SavePanelRules {

inline constexpr const char* extension = "vantorelle";

// The chosen path with the package extension added when it lacks it (in any
// case), as canonical path text; none for an empty name.
std::optional<QString> withExtension(const QString& chosen);

// The package that the place lies inside (by its name, or, for the folders
// that exist, by where their links lead); none when it lies in none.
std::optional<QString> enclosingPackage(const QString& path);

// A package name: the last component ends in ".vantorelle", in any case.
bool isPackageName(const QString& name);

} // namespace SavePanelRules
} // namespace vt
