#pragma once

#include "platform/FileWrapper.h"

#include <QByteArray>
#include <QString>

namespace vt {

// A file of a package read whole whose bytes go to the one reader that takes
// them: they are let go as soon as that reader is done with them, instead of
// living as long as the wrapper (a large catalog.plist beside the items it
// became).
namespace HandedOverFile {

// The folder with its loaded regular file `name`, if any, handed over.
FileWrapper inFolder(FileWrapper folder, const QString& name);

// The bytes of a regular file: its contents, or what reading it now gives; a
// handed-over file gives them once. Empty when there are none.
QByteArray take(const FileWrapper& file);

} // namespace HandedOverFile
} // namespace vt
