#pragma once

#include <QString>

namespace vt {

// Why an item could not be rebuilt from its file.
namespace RebuildWords {

QString beingWritten();
QString couldNotRead();

} // namespace RebuildWords
} // namespace vt
