#pragma once

#include <QString>

#include <functional>
#include <memory>

struct stat;

namespace vt {

class FileCalls;

// Puts a written and checked copy in its file's place.
namespace CopyReplace {

// The copy (first brought onto the file's drive when it lies on another) takes
// the file's mode, owner and user attributes, is synced, and replaces the file
// by a rename, unless the file changed since `before`. `beforeReplace` is
// called just before the rename. The file is left as it was when the stall
// watch gave up on the work, or `calls` (when given) was abandoned, before the
// rename: the work then throws StallWatch::Stalled. Throws that, or
// LabelEmbed::EmbedError (replaceFailed) naming `shownPath`.
void replace(const QString& copy, const QString& path, const struct stat& before,
    const std::function<void(const QString& copy, const QString& file)>& beforeReplace, double stallLimit,
    const QString& shownPath, std::shared_ptr<const FileCalls> calls = {});

// Whether the two files lie on the same drive.
bool sameDevice(const QString& a, const QString& b);

} // namespace CopyReplace
} // namespace vt
