#pragma once

#include <cerrno>

#include <sys/stat.h>

namespace vt::ReachCalls {

// The two calls of a drive probe: the lstat of the folder, then of a name
// inside it; each error is 0 on success, the second -1 when not made.
// Async-signal-safe, for the forked child and the reach helper alike.
inline void make(const char* folder, const char* name, int (&errors)[2]) noexcept
{
    struct stat info { };
    errors[0] = ::lstat(folder, &info) == 0 ? 0 : errno;
    errors[1] = -1;
    if (errors[0] == 0)
        errors[1] = ::lstat(name, &info) == 0 ? 0 : errno;
}

} // namespace vt::ReachCalls
