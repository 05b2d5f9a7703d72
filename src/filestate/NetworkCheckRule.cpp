/*
 * Computes when skipped shares are due again and settles which of two check modes applies.
 */
#include "filestate/NetworkCheckRule.h"

namespace vt::NetworkCheckRule {

std::optional<QDateTime> nextDue(const QSet<QString>& skipped, const QHash<QString, QDateTime>& lastChecked)
{
    std::optional<QDateTime> earliest;
    for (const QString& root : skipped) {
        const auto found = lastChecked.constFind(root);
        if (found == lastChecked.constEnd())
            continue;
        const QDateTime due = found->addSecs(kRecheckSeconds);
        if (!earliest || due < *earliest)
            earliest = due;
    }
    return earliest;
}

Mode stronger(Mode a, Mode b)
{
    // Relies on Mode being declared from strongest to weakest: always (0) beats dueOnly (2).
    return int(a) < int(b) ? a : b;
}

} // namespace vt::NetworkCheckRule
