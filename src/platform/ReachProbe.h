#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace vt {

// One look at whether a folder answers, made in a child process of its own: a
// call on a hung network or FUSE mount cannot be interrupted, not even by
// SIGKILL, and a thread of ours stuck in one keeps the process from ever
// ending. The child closes every descriptor of ours and runs the small reach
// helper, so a stuck one holds nothing of the application; it is killed and
// left behind, and reaped once the mount lets it go. Lock-guarded; any thread.
class ReachProbe {
public:
    enum class Reply {
        answers, // the folder is there and its file system replies
        gone, // nothing is at the folder's path
        fails, // the file system replies with an error that means it is not reachable
        silent, // no reply within the limit
    };

    virtual ~ReachProbe() = default;

    // Waits up to the limit for the reply; silent when none came.
    virtual Reply wait(std::chrono::milliseconds limit) = 0;
    // Whether the look has ended, so that nothing of it is left. Never waits.
    virtual bool ended() = 0;

    // Starts the child: lstat of the folder, then of `name` inside it. None
    // when no child could be started.
    static std::shared_ptr<ReachProbe> start(const QString& folder, const QString& name);

    // What the two lstat errnos (0 for success) tell.
    static Reply replyOf(int folderError, int nameError);

    // The helper program beside the application (installed: in its libexec
    // folder); empty when there is none, and then the child makes the calls itself.
    static QString helperPath();
};

} // namespace vt
