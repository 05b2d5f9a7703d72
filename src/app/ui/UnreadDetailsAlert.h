#pragma once

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QObject;

namespace vt {

class UserDefaults;

// What the unread-details alert reads and sets of a catalog's library.
class UnreadDetailsSource {
public:
    virtual ~UnreadDetailsSource() = default;
    // Items whose details reading was stopped and is still pending, in catalog order.
    virtual QList<QUuid> unreadStoppedIDs() const = 0;
    // When the user ticked the per-catalog box; none when never.
    virtual std::optional<QDateTime> unreadAlertOffAt() const = 0;
    virtual void setUnreadAlertOffAt(const QDateTime& when) = 0;
    // The alert is requested or showing.
    virtual void setUnreadAlertAsking(bool asking) = 0;
};

// The warning that some items were left without their details, shown while the
// application is active, with a do-not-show-again box per catalog that the next
// Reset Warnings ("UnreadDetailsAlertResetAt") undoes.
namespace UnreadDetailsAlert {

// Shows the alert now, or once `isActive` says the application is active,
// unless the source's box is ticked since the last reset `settings` hold.
// `library` is the object whose life the source shares: once it is gone the
// held alert shows nothing.
void present(QObject* library, UnreadDetailsSource* source, std::function<void(const QList<QUuid>&)> select,
    const UserDefaults& settings, const std::function<bool()>& isActive);

std::unique_ptr<QMessageBox> makeAlert(int count);
QString title(int count);

} // namespace UnreadDetailsAlert
} // namespace vt
