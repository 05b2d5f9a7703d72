#pragma once

#include <QList>
#include <QString>

namespace vt {

// Why an item could not be rebuilt from its file, and what a rebuild says when
// it ends.
namespace RebuildWords {

QString beingWritten();
QString couldNotRead();
// A code, not words: the item or its label was changed while it was read.
QString changedDuringRebuild();

// The status line after a rebuild: what was rebuilt, what was left over by a
// stop, and how many items failed for each kind of reason. Failure messages
// are refusal codes or the texts above.
QString summary(int rebuilt, int leftOver, const QStringList& failures);

} // namespace RebuildWords
} // namespace vt
