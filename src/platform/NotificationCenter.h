#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

struct Notification {
    QString name;
    QVariantMap userInfo;
    QPointer<QObject> sender;
};

// Named notices between subsystems that do not know each other. Observers always
// run on the main thread: a post made there is delivered before post() returns,
// a post from another thread is queued, keeping each thread's posting order.
class NotificationCenter {
public:
    using Token = std::uint64_t; // 0 is never handed out
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& shared();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    void post(const QString& name, const QVariantMap& userInfo = {}, QObject* sender = nullptr);

    // An empty name observes every notification. With a context the observer is
    // removed when the context is destroyed; without one it lasts until removed.
    Token observe(const QString& name, QObject* context, Handler handler);

    // Safe at any time, also from inside a delivery; a removed observer is not
    // called again, not even by a delivery already under way.
    void removeObserver(Token token);

private:
    struct Observers;
    std::shared_ptr<Observers> m_observers;
};

} // namespace vt
