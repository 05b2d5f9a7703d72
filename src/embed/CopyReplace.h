#pragma once

#include <QString>

#include <sys/stat.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace vt {

class FileCalls;

// Puts written and checked copies in their files' places.
namespace CopyReplace {

struct Swap {
    QString copy;
    QString path;
    // The file as it was when its write began.
    struct stat before { };
    // The name an error gives.
    QString shownPath;
};

using BeforeReplace = std::function<void(const QString& copy, const QString& file)>;

// Each copy (first brought onto its file's drive when it lies on another) takes
// its file's mode, owner and user attributes, is synced, and replaces the file by
// a rename, unless the file changed since `before`; `beforeReplace` is called
// just before each rename. Every copy's writing out starts before the first is
// synced, so the syncs share the drive's commits, and each folder is synced once
// after its last rename. A file is left as it was when the stall watch gave up
// on its work, or `calls` (when given) was abandoned, before its rename: its
// error is then StallWatch::Stalled. Each file's error, or none: that, or
// LabelEmbed::EmbedError (replaceFailed) naming its `shownPath`.
std::vector<std::exception_ptr> replace(const std::vector<Swap>& swaps, const BeforeReplace& beforeReplace,
    double stallLimit, std::shared_ptr<const FileCalls> calls = {});

// Folders synced after renames by every replace of the process so far, for tests.
std::uint64_t folderSyncCount();

// Whether the two files lie on the same drive.
bool sameDevice(const QString& a, const QString& b);

} // namespace CopyReplace
} // namespace vt
