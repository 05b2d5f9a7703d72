#pragma once

#include "platform/FileWrapper.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// What opening reads of a catalog package it did not make: catalog.plist, of
// at most catalogLimit bytes, and the names of the regular files in a real
// "Thumbnails" folder, whose bytes are read when they are asked for (at most
// pictureLimit each). Any thread.
namespace CatalogPackage {

constexpr qint64 catalogLimit = qint64(1) << 30;
constexpr qint64 pictureLimit = qint64(32) << 20;

// Throws DocumentError when the package folder cannot be opened.
FileWrapper read(const QString& url);
// One picture of the package's "Thumbnails" folder; none when it is no
// regular file of a real folder, or larger than pictureLimit.
std::optional<QByteArray> readPicture(const QString& package, const QString& name);

} // namespace CatalogPackage
} // namespace vt
