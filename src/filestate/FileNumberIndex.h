#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <mutex>
#include <optional>

namespace vt {

// Linux has no unprivileged call from a file number to a path. This index
// keeps the paths of the files found under the open catalogs' access roots
// (and in the Trash folders beside them),
// by device and inode; scans tell it what they find, and a number it does not
// know is looked for by one time-limited walk of the roots on that drive.
// Lock-guarded; any thread. The walks touch drives: not on the main thread.
class FileNumberIndex {
public:
    using Clock = std::chrono::steady_clock;

    // A walk gives up after this long and keeps what it found.
    static constexpr std::chrono::seconds kWalkLimit { 3 };
    // A drive is walked again at most this often, so a pass over many missing
    // files costs one walk.
    static constexpr std::chrono::seconds kWalkGap { 10 };
    // Files kept at most, over all drives; past it scans' notes are dropped
    // and only walks add.
    static constexpr qsizetype kMaxNoted = 2'000'000;

    static FileNumberIndex& shared();

    // The folders a catalog may reach; an empty list forgets the catalog.
    void setRoots(const QUuid& owner, const QStringList& roots);
    void note(const QString& path, quint64 device, quint64 inode);

    // The path that the file with this number on the drive mounted at
    // `volumePath` has now; none when it is not found.
    std::optional<QString> path(const QString& volumePath, quint64 fileID);

    // How many walks have run; for tests.
    int walks() const;

private:
    std::optional<QString> known(quint64 device, quint64 inode);
    void walk(quint64 device);

    mutable std::mutex m_lock;
    QHash<QUuid, QStringList> m_roots;
    QHash<quint64, QHash<quint64, QString>> m_byDevice;
    QHash<quint64, Clock::time_point> m_walkedAt;
    int m_walks = 0;
    qsizetype m_noted = 0;
};

} // namespace vt
