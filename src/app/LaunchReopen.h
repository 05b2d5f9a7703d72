#pragma once

#include <QStringList>

namespace vt {

// Progress of the reopen that follows a launch: the catalogs asked to open and
// what became of each.
struct LaunchReopen {
    QStringList waiting;
    QStringList reopened;
    QStringList failed;

    bool operator==(const LaunchReopen&) const = default;

    // Moves a waiting path to reopened (ok) or failed; answers whether nothing is
    // waiting any more. A path that is not waiting changes nothing and answers false.
    bool finished(const QString& path, bool ok);
};

} // namespace vt
