#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>

namespace vt {

// The application's own file operations under way in one catalog, by item:
// Move to Trash and its put-back, renames, the moves of undo and redo, Locate
// Missing's reconnect, Update to New File. An operation marks its items before
// it touches a file and ends the mark before it asks for its own check of
// them, so that a file check does not take what the operation does to a file
// for a change made outside. A check run watches from its start: an item whose
// operation began meanwhile stays in its watch after the operation has ended
// (and after the item has left the catalog). Any thread.
class OwnFileOperations {
    struct State;

public:
    // One operation's hold on its items: ends with end() or with its last copy.
    class Mark {
    public:
        ~Mark();
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;
        void end();

    private:
        friend class OwnFileOperations;
        Mark(std::weak_ptr<State> state, QSet<QUuid> ids);

        std::weak_ptr<State> m_state;
        QSet<QUuid> m_ids;
        std::atomic<bool> m_ended { false };
    };

    // The items whose operation began since the watch was made.
    class Watch {
    public:
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        QSet<QUuid> begun() const;

    private:
        friend class OwnFileOperations;
        explicit Watch(std::shared_ptr<State> state);

        std::shared_ptr<State> m_state;
        QSet<QUuid> m_begun; // guarded by the state's lock
    };

    OwnFileOperations();
    ~OwnFileOperations();
    OwnFileOperations(const OwnFileOperations&) = delete;
    OwnFileOperations& operator=(const OwnFileOperations&) = delete;

    std::shared_ptr<Mark> begin(const QSet<QUuid>& ids);
    std::shared_ptr<Watch> watch();
    QSet<QUuid> underWay() const;

private:
    struct State {
        mutable std::mutex lock;
        QHash<QUuid, int> underWay; // item → operations holding it
        QList<Watch*> watches;
    };

    std::shared_ptr<State> m_state;
};

} // namespace vt
