#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace vt::test {

// The notifications of one name posted while it lives, with their "what".
class Posts {
public:
    explicit Posts(const QString& name)
    {
        m_token = NotificationCenter::shared().observe(name, &m_context, [this](const Notification& n) {
            whats.append(n.userInfo.value(QStringLiteral("what")).toString());
        });
    }
    ~Posts() { NotificationCenter::shared().removeObserver(m_token); }
    qsizetype count() const { return whats.size(); }

    QStringList whats;

private:
    QObject m_context;
    NotificationCenter::Token m_token = 0;
};

// User defaults of their own, in a private folder.
struct Defaults {
    TempFolder folder;
    std::unique_ptr<UserDefaults> store
        = std::make_unique<UserDefaults>(folder.file(QStringLiteral("Defaults.json")));
    UserDefaults& operator*() { return *store; }
    UserDefaults* operator->() { return store.get(); }
};

} // namespace vt::test
