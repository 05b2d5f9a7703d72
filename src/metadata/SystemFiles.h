#pragma once

#include <QSet>
#include <QString>

namespace vt {

// Names and extensions of files and folders that adding never takes. Every entry
// is lower case.
namespace SystemFiles {

const QSet<QString>& names();
const QSet<QString>& libraryExtensions();
const QSet<QString>& otherAppsExtensions();

// True for a name (a last path component) that, precomposed and lower-cased,
// begins with ".", is one of names(), or ends in one of the two extension sets.
// Reads no file.
bool isSystem(const QString& name);

} // namespace SystemFiles
} // namespace vt
