#pragma once

#include <QString>

namespace vt {

// Steps on disk that never replace a file: the platform's rename that refuses
// a taken name, and a copy that keeps its source and takes its name only once
// it is complete and flushed.
namespace SafeCopy {

// One step on disk: done, the name was taken, or failed with a reason.
struct Step {
    enum class Kind { done, taken, failed };
    Kind kind = Kind::done;
    QString reason;
    static Step ok() { return {}; }
    static Step failedWith(QString why) { return { Kind::failed, std::move(why) }; }
};

Step moveNoReplace(const QString& from, const QString& to);
// The platform's one complete copy (NoReplaceMove::copyComplete): written
// without a name and linked in when complete, or through a hidden partial name
// beside the target, so an interrupted copy leaves nothing behind. Keeps the
// source's permissions, times and extended attributes.
Step copyComplete(const QString& from, const QString& to);
// ".name.vantorelle-part-" and 8 upper-case hexadecimal digits.
QString partialName(const QString& target);

} // namespace SafeCopy
} // namespace vt
