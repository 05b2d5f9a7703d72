#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace vt {

// How a missing-file check treats network shares, and when the shares it
// skipped are due again.
namespace NetworkCheckRule {

enum class Mode {
    always, // every share is examined
    focus, // a share examined less than a minute ago is skipped
    dueOnly, // as focus, and other drives are not examined
};

// A share skipped now is due a minute after its last check.
inline constexpr qint64 kRecheckSeconds = 60;

// The earliest moment a skipped share is due again; none when no skipped share
// has been checked before.
std::optional<QDateTime> nextDue(const QSet<QString>& skipped, const QHash<QString, QDateTime>& lastChecked);

// Of two requests that meet, the stronger mode wins.
Mode stronger(Mode a, Mode b);

} // namespace NetworkCheckRule
} // namespace vt
