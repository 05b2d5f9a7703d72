#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace vt {

// The paths the application is changing right now (embedding, moving, putting
// in the Trash), each with the moment of its latest note, so that the folder
// watcher drops their events during the next 5 s. In memory only. Any thread.
class OwnFileChanges {
public:
    static constexpr double kWindowSeconds = 5;
    static constexpr qsizetype kHousekeeping = 2000;

    // The clock gives seconds on a steady scale; empty: the system's.
    explicit OwnFileChanges(std::function<double()> clock = {});
    static OwnFileChanges& shared();

    void note(const QStringList& paths);
    // The paths that are not the application's own change of the last 5 s.
    QSet<QString> filter(const QSet<QString>& paths);

    qsizetype size() const;

private:
    std::function<double()> m_clock;
    mutable std::mutex m_lock;
    QHash<QString, double> m_noted;
};

} // namespace vt
