/*
 * Probes files to learn whether the application may read them and folds the results into one yes
 * or no. examineFile() turns a failed open or read into a result through fromError();
 * isGranted(probe) tries the paths in order, while the overload without a probe consults nothing.
 */
#include "filestate/FullDiskAccess.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vt::FullDiskAccess {

namespace {

ProbeResult fromError(int error)
{
    return error == EPERM ? ProbeResult::denied : ProbeResult::inconclusive;
}

} // namespace

QString text(ProbeResult result)
{
    switch (result) {
    case ProbeResult::granted:
        return QStringLiteral("granted");
    case ProbeResult::denied:
        return QStringLiteral("denied");
    case ProbeResult::inconclusive:
        return QStringLiteral("inconclusive");
    }
    return {};
}

ProbeResult examineFile(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fromError(errno);
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return got < 0 ? fromError(error) : ProbeResult::granted;
}

QString inconclusiveLine()
{
    return QStringLiteral(
        "[VT] The check for access to all files was inconclusive on this computer — continuing as granted "
        "(fail-safe).");
}

bool isGranted(const Probe& probe)
{
    bool denied = false;
    for (const QString& path : probe.paths) {
        const ProbeResult result = probe.examine ? probe.examine(path) : ProbeResult::inconclusive;
        if (result == ProbeResult::granted)
            return true;
        // Remembered rather than returned, since a later path may still grant: denied followed by
        // granted gives true.
        denied = denied || result == ProbeResult::denied;
    }
    if (denied)
        return false;
    if (probe.log)
        probe.log(inconclusiveLine());
    return true;
}

bool isGranted()
{
    return true;
}

} // namespace vt::FullDiskAccess
