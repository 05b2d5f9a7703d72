#pragma once

#include "fileops/FilePrompts.h"

#include <QList>
#include <QString>

namespace vt {

// The one question asked when an undo or redo would move files to places now
// taken by other files: move them under free names, or leave them. Main thread.
namespace KeepBoth {

struct Case {
    QString wanted; // the taken place
    QString free; // the free name beside it
    QString current; // where the file is now
};
enum class Kind { rename, move, trash };

// The alert for these cases (at least one).
FilePrompts::Alert alert(const QList<Case>& cases, Kind kind, bool forward);

// True when the files may go under their free names; no question without cases.
bool ask(FilePrompts& prompts, const QList<Case>& cases, Kind kind, bool forward);

} // namespace KeepBoth
} // namespace vt
