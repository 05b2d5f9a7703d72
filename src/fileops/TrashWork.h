#pragma once

#include <atomic>
#include <memory>

namespace vt {

// One flag for the whole application: a move to the Trash, a put-back, the
// check before a Trash redo, or an undo or redo of moves on disk is running.
// Another such request meanwhile beeps and changes nothing. Main thread. Only
// a hold raises and lowers it, so no way a work ends leaves it up.
namespace TrashWork {

bool running();

// Keeps the flag up from its making until release() or the end of its last
// owner, whatever way the work ends: a catalog closed meanwhile drops the
// work's callbacks, and the hold they carry with them. Made on the main
// thread; the last owner may be a worker that lets go of it there.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Lowers the flag now; later calls and the end do nothing more.
    void release();

private:
    std::atomic<bool> m_held { true };
};

// Raises the flag and returns its hold, shared by every step of the work.
std::shared_ptr<Hold> hold();

} // namespace TrashWork
} // namespace vt
