/*
 * Keeps the observers in a shared state block guarded by one mutex and hands each posted
 * notification to the entries whose name matches. A post on the main thread delivers at once; a
 * post from another thread queues a closure that holds the state only weakly, so it does nothing
 * once the center is gone. Registration, removal and delivery all meet in that block, and its
 * mutex is released before a handler runs, which lets handlers call back into the center.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainDelivery.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace vt {

namespace {

struct Observer {
    NotificationCenter::Token token = 0;
    QString name;
    // A QPointer turns null when its object dies, so this flag is what tells a dead context from
    // an observer registered without one.
    bool hasContext = false;
    QPointer<QObject> context;
    NotificationCenter::Handler handler;
    QMetaObject::Connection contextGone;
    // Atomic because a removal sets it after letting go of the mutex, while a delivery walking its
    // snapshot reads it without the mutex.
    std::atomic<bool> removed { false };
};

} // namespace

struct NotificationCenter::Observers {
    std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> list; // in order of registration
    Token lastToken = 0;

    void remove(Token token)
    {
        // Outlives the lock below: dropping the last reference destroys the handler and what it
        // captured, and a destructor there that called back into the center would deadlock on the
        // held mutex.
        std::shared_ptr<Observer> gone;
        {
            std::lock_guard lock(mutex);
            for (auto it = list.begin(); it != list.end(); ++it) {
                if ((*it)->token == token) {
                    gone = *it;
                    list.erase(it);
                    break;
                }
            }
        }
        if (gone) {
            // Erasing the entry from the list does not reach a snapshot already taken; this flag
            // does.
            gone->removed = true;
            QObject::disconnect(gone->contextGone);
        }
    }

    void deliver(const Notification& notification)
    {
        // A snapshot, so handlers may observe or remove while it is walked.
        std::vector<std::shared_ptr<Observer>> matching;
        {
            std::lock_guard lock(mutex);
            for (const auto& observer : list)
                if (observer->name.isEmpty() || observer->name == notification.name)
                    matching.push_back(observer);
        }
        for (const auto& observer : matching) {
            if (observer->removed)
                continue;
            if (observer->hasContext && !observer->context) {
                remove(observer->token);
                continue;
            }
            observer->handler(notification);
        }
    }
};

NotificationCenter& NotificationCenter::shared()
{
    // Never destroyed: posts may still be queued while the process ends.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter()
    : m_observers(std::make_shared<Observers>())
{
}

NotificationCenter::~NotificationCenter()
{
    std::lock_guard lock(m_observers->mutex);
    for (const auto& observer : m_observers->list) {
        // A delivery that holds its own reference to the state may still be walking a snapshot;
        // the flag keeps it from calling further handlers.
        observer->removed = true;
        QObject::disconnect(observer->contextGone);
    }
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo, QObject* sender)
{
    Notification notification { name, userInfo, sender };
    if (MainDelivery::isMainThread()) {
        // Kept alive for the whole delivery even if a handler destroys this center.
        std::shared_ptr<Observers> observers = m_observers;
        observers->deliver(notification);
        return;
    }
    MainDelivery::post([weak = std::weak_ptr<Observers>(m_observers), notification] {
        if (auto observers = weak.lock())
            observers->deliver(notification);
    });
}

NotificationCenter::Token NotificationCenter::observe(const QString& name, QObject* context, Handler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->hasContext = context != nullptr;
    observer->context = context;
    observer->handler = std::move(handler);
    {
        std::lock_guard lock(m_observers->mutex);
        observer->token = ++m_observers->lastToken;
    }
    // Connected before the observer is listed, so nobody reads the connection while
    // it is being written. If the context dies in between, delivery drops it.
    if (context) {
        // The weak reference lets a context outlive the center: its destruction then finds no
        // state and removes nothing.
        observer->contextGone = QObject::connect(context, &QObject::destroyed,
            [weak = std::weak_ptr<Observers>(m_observers), token = observer->token] {
                if (auto observers = weak.lock())
                    observers->remove(token);
            });
    }
    {
        std::lock_guard lock(m_observers->mutex);
        m_observers->list.push_back(observer);
    }
    return observer->token;
}

void NotificationCenter::removeObserver(Token token)
{
    m_observers->remove(token);
}

} // namespace vt
