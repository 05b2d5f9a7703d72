#pragma once

#include <QString>

namespace vt {

// Folders that count as one file (a catalog, a word-processor document, a photo
// library), told by their extension as the desktop's file types tell them.
namespace FilePackage {

// Whether a folder with this name is a package; says nothing about the disk.
bool isPackageName(const QString& name);

// A folder (not a link to one) whose name is a package name.
bool isPackage(const QString& path);

} // namespace FilePackage
} // namespace vt
