#pragma once

#include "app/ui/UnreadDetailsAlert.h"

#include <QObject>

namespace vt {

class ImageLibrary;

// The unread-details alert's view of one catalog's library. It lives as a child
// of the library, so the alert never outlives what it reads.
class UnreadDetailsOfLibrary : public QObject, public UnreadDetailsSource {
    Q_OBJECT
public:
    static UnreadDetailsOfLibrary& of(ImageLibrary& library);

    QList<QUuid> unreadStoppedIDs() const override;
    std::optional<QDateTime> unreadAlertOffAt() const override;
    void setUnreadAlertOffAt(const QDateTime& when) override;
    void setUnreadAlertAsking(bool asking) override;

private:
    explicit UnreadDetailsOfLibrary(ImageLibrary& library);
    ImageLibrary& m_library;
};

} // namespace vt
