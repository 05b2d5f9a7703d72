#pragma once

#include <QString>

namespace vt {

// Whether anything stands at a path now, asked of the file system.
namespace PathPresence {

// Any directory entry takes the path: a link counts as itself, even one that
// points nowhere.
bool exists(const QString& path);
// What the path leads to, links followed; `isFolder` tells whether that is a folder.
bool reaches(const QString& path, bool* isFolder = nullptr);

} // namespace PathPresence
} // namespace vt
