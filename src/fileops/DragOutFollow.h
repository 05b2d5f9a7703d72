#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class MountTable;

// Follows where the files of one drag-out went: watches the likely
// destinations (the home folder, the desktop and the roots of mounted drives,
// each a few folders deep) with inotify while the session lasts, and keeps the
// paths at which files named like a dragged file appeared (also the numbered
// names file managers give copies). Answers where a file went once its
// original is gone, and whether a copy of it is being made or complete. Made
// and stopped on the main thread; events arrive on its own thread; the
// resolver asks from background tasks. What the event thread touches lives
// behind a shared pointer, under its lock: stopping never waits for the
// thread, which a drive that stopped answering may hold in the kernel.
class DragOutFollow {
public:
    struct Target {
        QUuid id;
        QString path; // the file when the drag began
        std::optional<qint64> size;
        std::optional<QDateTime> modified;
    };
    enum class CopyState { none, copying, complete };

    // Folders watched below each root.
    static constexpr int kDepth = 2;
    // Watches at most, over all roots.
    static constexpr int kMaxWatches = 8192;
    static constexpr int kMaxCandidates = 20;

    // Starts following at once: `roots`, or the likely destinations when none.
    DragOutFollow(const QList<Target>& targets, const std::optional<QStringList>& roots);
    ~DragOutFollow();
    DragOutFollow(const DragOutFollow&) = delete;
    DragOutFollow& operator=(const DragOutFollow&) = delete;

    // Stops the watching at once, without waiting for the event thread, which
    // ends on its own; harmless twice.
    void stop();
    bool following() const;
    // Waits until the first watches are in place, or the follower did not start.
    void waitUntilWatching() const;
    const QStringList& watched() const { return m_watched; }

    // Fills in what the drag start read of a dragged file.
    void setFacts(const QUuid& id, std::optional<qint64> size, std::optional<QDateTime> modified);
    std::optional<Target> target(const QUuid& id) const;
    QStringList candidates(const QUuid& id) const;

    std::optional<QString> destination(const QUuid& id) const;
    CopyState copyState(const QUuid& id) const;

    // Considers a path an event named, as the event thread does.
    void consider(const QString& path);

    // The home folder, the desktop and the mount points of other drives
    // (removable, mounted by the user, network), leaving out drives known not
    // to answer; sorted.
    static QStringList likelyDestinations();
    static QStringList likelyDestinations(
        const MountTable& table, const QString& home, const QString& desktop);
    // The name, or the name a file manager gives a copy of it ("IMG 2.jpg").
    static bool nameMatches(const QString& name, const QString& original);
    // A regular file of that size, modified less than 2 s from `modified`.
    static bool sameFile(const QString& path, qint64 size, double modifiedSeconds);
    static QString movedAlertText(const QStringList& names, int count, const QStringList& sourceDrives);
    // Each whole event in a buffer read from inotify; a torn tail is left out.
    static void eachEvent(const char* buffer, qint64 size,
        const std::function<void(int watch, quint32 mask, const QString& name)>& event);

    // Whether the event thread is still running; for tests.
    bool threadRunning() const;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared, const QStringList& watched);
    static void consider(Shared& shared, const QString& path);

    std::shared_ptr<Shared> m_shared;
    QStringList m_watched;
};

} // namespace vt
