#pragma once

namespace vt {

// One flag for the whole application: a move to the Trash, a put-back, the
// check before a Trash redo, or an undo or redo of moves on disk is running.
// Another such request meanwhile beeps and changes nothing. Main thread.
namespace TrashWork {

bool running();
void setRunning(bool on);

} // namespace TrashWork
} // namespace vt
