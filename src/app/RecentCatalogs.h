#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

class UserDefaults;

// The catalogs opened or saved lately, newest first, kept in the user's
// settings under "VT.recentCatalogs" (paths). The Open Recent menu lists them.
class RecentCatalogs {
public:
    static constexpr const char* key = "VT.recentCatalogs";
    static constexpr int maximumCount = 10;

    explicit RecentCatalogs(UserDefaults& defaults);

    // Every stored entry, newest first.
    QStringList all() const;
    // Puts the path first (once), dropping the oldest beyond the maximum.
    void note(const QString& path);
    void clear();

    // The stored entries without those the question drops (catalogs in the
    // Trash or not found), in their order.
    QStringList listed(const std::function<bool(const QString& path)>& keep) const;

private:
    UserDefaults& m_defaults;
};

} // namespace vt
