/*
 * Adapts a library to the interface the unread-details alert reads and writes, keeping no state of
 * its own beyond the reference, so values go straight to the library.
 */
#include "window/ui/UnreadDetailsOfLibrary.h"

#include "library/ImageLibrary.h"

#include <QTimeZone>

namespace vt {

UnreadDetailsOfLibrary::UnreadDetailsOfLibrary(ImageLibrary& library)
    : QObject(&library)
    , m_library(library)
{
}

// One adapter for each library: a direct child found is reused, otherwise a new one is made, owned
// by the library through its QObject parent.
UnreadDetailsOfLibrary& UnreadDetailsOfLibrary::of(ImageLibrary& library)
{
    if (auto* found = library.findChild<UnreadDetailsOfLibrary*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new UnreadDetailsOfLibrary(library);
}

QList<QUuid> UnreadDetailsOfLibrary::unreadStoppedIDs() const
{
    return m_library.unreadStoppedIDs();
}

std::optional<QDateTime> UnreadDetailsOfLibrary::unreadAlertOffAt() const
{
    if (!m_library.unreadAlertOffAt)
        return std::nullopt;
    // The library keeps seconds since the epoch as a double: 1.5 becomes 1500 ms here, and the
    // setter divides by 1000 to turn it back.
    return QDateTime::fromMSecsSinceEpoch(qint64(*m_library.unreadAlertOffAt * 1000), QTimeZone::utc());
}

void UnreadDetailsOfLibrary::setUnreadAlertOffAt(const QDateTime& when)
{
    m_library.unreadAlertOffAt = double(when.toMSecsSinceEpoch()) / 1000.0;
}

void UnreadDetailsOfLibrary::setUnreadAlertAsking(bool asking)
{
    m_library.unreadAlertAsking = asking;
}

} // namespace vt
