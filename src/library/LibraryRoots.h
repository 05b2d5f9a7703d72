#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ImageLibrary;

// The folders and files a library may reach: whether a path is covered, loose
// files and folders becoming roots of their own, and roots taken over from
// another catalog. Main thread.
namespace LibraryRoots {

// The canonical path is one of the access roots or lies under one.
bool isCovered(const ImageLibrary& library, const QString& filePath);
QStringList paths(const ImageLibrary& library);

// A file or folder outside every access root becomes a root of its own;
// nothing when covered or when no bookmark can be made.
void registerLooseFile(ImageLibrary& library, const QString& path);
// The same with a bookmark made beforehand; nothing without one.
void registerLooseFile(ImageLibrary& library, const QString& path, const std::optional<QByteArray>& mark);

enum class Adoption { alreadyCovered, adopted, notAdopted };
// Takes over the other catalog's first root that covers the file, unless this
// catalog covers it already; a root that does not resolve, or whose drive is
// known not to answer, is left alone.
Adoption adoptAuthorizedRoot(ImageLibrary& library, const QString& filePath, const ImageLibrary& other);

} // namespace LibraryRoots
} // namespace vt
