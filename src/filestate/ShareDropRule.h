#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

namespace vt {

// Whether files that a check found missing on a network share are really gone,
// or whether the share only dropped out: a share that does not answer has its
// files offline; one that answers has a few missing files taken as missing,
// and many asked about again after a pause.
namespace ShareDropRule {

// From this many missing files on one share the answer is asked twice.
inline constexpr qsizetype kConfirmFrom = 10;
inline constexpr double kPauseSeconds = 4.0;

struct Outcome {
    QSet<QUuid> offline;
    QSet<QUuid> present;
    QSet<QUuid> missing;
};

// `group`: the share's missing items with their paths. `answers`: whether the
// share answers now; `exists`: whether a file is at a path; `wait`: a pause of
// that many seconds. May block for the pause and the probes: background only.
Outcome confirm(const QHash<QUuid, QString>& group, const std::function<bool()>& answers,
    const std::function<bool(const QString& path)>& exists, const std::function<void(double seconds)>& wait);

} // namespace ShareDropRule
} // namespace vt
