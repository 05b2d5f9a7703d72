#pragma once

#include "library/UnreadDetailsOff.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace vt {

class UserDefaults;

// Every "Do not show this message again" choice of the application: the user
// defaults that keep them for good, and the reset that brings all the messages
// back. A message that gains such a box adds its key here, or Reset Warnings
// never shows it again.
namespace WarningReset {

// The 19 keys, in the order they are removed.
const QStringList& keys();

// What the owners of choices kept only until quitting forget on a reset. The
// application fills it in where it is wired; an unset entry has nothing to forget.
struct ThisRun {
    std::function<void()> showRotationNoticeAgain;
    std::function<void()> forgetSilencedRefusals;
    std::function<void()> forgetNameClashAnswer;
    // The time-zone alerts muted until quitting.
    std::function<void()> unmuteTimeZoneAlerts;
};

inline const QString kUnreadDetailsResetAtKey = QString::fromLatin1(UnreadDetailsOff::resetAtKey);

// Removes the keys, has this run's choices forgotten and stores `now` as the
// moment of the reset, so that a catalog's own older choice for the
// unread-details alert no longer holds. Main thread.
void resetAll(const ThisRun& thisRun, UserDefaults& defaults, const QDateTime& now);
void resetAll(const ThisRun& thisRun); // the shared defaults, now

} // namespace WarningReset
} // namespace vt
