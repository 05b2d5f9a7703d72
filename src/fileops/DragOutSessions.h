#pragma once

#include "fileops/DragOutFollow.h"
#include "fileops/DragOutResolver.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

namespace vt {

// The numbered drag-out sessions of one catalog: each remembers the dragged
// items with the paths their files had, shields them from the file checks
// while their fate is open, owns the follower and, once the drag has ended,
// the resolver. Main thread.
class DragOutSessions {
public:
    struct Session {
        int number = 0;
        std::shared_ptr<DragOutFollow> follow;
        QHash<QUuid, QString> originals;
        QSet<QUuid> shielded;
        std::optional<DragOutResolver> resolver;
        std::optional<QHash<QUuid, QByteArray>> bookmarks;
    };
    using SessionPtr = std::shared_ptr<Session>;

    // Drop-action bits the end reads: Qt::MoveAction (also in
    // Qt::TargetMoveAction), and a drag the source itself is to put in the
    // Trash, a bit no Qt drop action carries (desktops report a drop on the
    // Trash as a move into the Trash's folder).
    static constexpr int kMoveBit = 0x2;
    static constexpr int kDeleteBit = 0x10000;

    SessionPtr begin(const QList<DragOutFollow::Target>& targets, const std::optional<QStringList>& roots);
    // The session to settle now; none for an unknown session, a second end, or
    // a drop on the Trash (which finishes it).
    SessionPtr end(int number, int operation, const QDateTime& at);
    void finish(const SessionPtr& session);
    // The outcomes of a stepped copy that still apply; stores the copy.
    QHash<QUuid, DragOutResolver::Outcome> adopt(const SessionPtr& session, DragOutResolver stepped,
        const QHash<QUuid, DragOutResolver::Outcome>& settled, bool keepShield);
    bool isSettled(const SessionPtr& session) const;
    bool isCurrent(const SessionPtr& session) const;

    SessionPtr session(int number) const { return m_sessions.value(number); }
    // The union of every session's shield.
    QSet<QUuid> shielded() const;
    int count() const { return int(m_sessions.size()); }

private:
    QHash<int, SessionPtr> m_sessions;
    int m_counter = 0;
};

} // namespace vt
