#pragma once

#include "filestate/BurstCounter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class FolderWatcher;
class ImageLibrary;

// Follows the changes other programs make to one catalog's files while it is
// open: watches the folders of its items and its access roots, remade whenever
// the library says they changed (an unchanged list keeps the running watcher),
// and turns each batch of changed paths into a missing-file check of the items
// they touch, or of the whole catalog after lost events or a storm of batches.
// Owned by the catalog's work; stops with it. Main thread.
class FolderWatching : public QObject {
    Q_OBJECT
public:
    struct Seams {
        // Seconds the watcher gathers events before it hands them over.
        double latency = 1.5;
        // A steady clock in seconds, for the burst count; empty: the system's.
        std::function<double()> clock;
    };

    explicit FolderWatching(ImageLibrary& library);
    FolderWatching(ImageLibrary& library, Seams seams);
    ~FolderWatching() override;

    // Works out the folders off the main thread and (re)starts the watcher.
    void restart();
    void stop();
    // The folders watched now; empty when nothing is watched.
    QStringList watched() const;

    // Handles one delivery: the set of changed paths, or none for everything.
    void changed(const std::optional<QSet<QString>>& paths);

private:
    void watch(const QStringList& folders);

    ImageLibrary& m_library;
    Seams m_seams;
    std::unique_ptr<FolderWatcher> m_watcher;
    BurstCounter m_bursts;
    quint64 m_generation = 0;
};

} // namespace vt
