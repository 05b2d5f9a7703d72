#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// Photos on network drives copied once into a private temporary folder, so that
// the picture makers read them locally; at most two copies read from one drive
// at once, one while a folder on it is being listed. Any thread.
class PreviewCopy {
public:
    static const QSet<QString>& kinds();
    static constexpr qint64 kChunk = 1024 * 1024;

    PreviewCopy() = default;
    static PreviewCopy& shared();

    // A local copy of a network file of the copied kinds; none otherwise, when
    // the copy fails or `stop` is set meanwhile.
    std::optional<QString> local(const QString& filePath, const std::atomic_bool* stop = nullptr);
    // The copy itself, for a file already found worth copying.
    std::optional<QString> copy(const QString& filePath, const std::atomic_bool* stop);
    // Removes a copy with its own folder.
    static void remove(const QString& copyPath);
    void listingStarted(const QString& driveKey);
    void listingEnded(const QString& driveKey);
    // Ends the run: no more copies, the run's folder removed.
    void endOfRun();

    // The run's folder: "VT-Previews-<UUID>" in the temporary folder.
    QString runFolder();
    // A new private subfolder of the run's folder; none when it cannot be made.
    static std::optional<QString> privateFolder();
    static void removeFolder(const QString& folder);

    // Whether a path lies on a network drive; tests put their own in.
    std::function<bool(const QString& path)> onNetworkDrive;
    // Whether the drive of a path is known not to answer (no copy is tried);
    // unset, every drive is taken to answer. Wired by the application.
    std::function<bool(const QString& path)> driveKnownUnreachable;
    // Called with the path once a copy holds its turn on the drive; tests hold
    // copies here.
    std::function<void(const QString& path)> turnTaken;
    int readingNow(const QString& driveKey) const;
    int listingNow(const QString& driveKey) const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ended = false;
    bool m_swept = false;
    QHash<QString, int> m_reading;
    QHash<QString, int> m_listing;
    QString m_runFolder;
};

// The drive key of a path: the drive's root, "/" on the start-up disk.
QString driveRoot(const QString& path);
// Whether the file system under a path is a network one (read from the mount table).
bool isOnNetworkDrive(const QString& path);

} // namespace vt
