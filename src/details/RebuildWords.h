#pragma once

#include <QString>

namespace vt {

// Why an item could not be rebuilt from its file, as the rebuild's failure
// messages (the result's words come from the refusal texts).
namespace RebuildWords {

QString beingWritten();
QString couldNotRead();
// A code, not words: the item or its label was changed while it was read.
QString changedDuringRebuild();

} // namespace RebuildWords
} // namespace vt
