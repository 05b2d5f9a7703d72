#include "catalog/FolderWatching.h"

#include "filestate/FolderWatcher.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace vt {

FolderWatching::FolderWatching(ImageLibrary& library)
    : FolderWatching(library, Seams {})
{
}

FolderWatching::FolderWatching(ImageLibrary& library, Seams seams)
    : m_library(library)
    , m_seams(std::move(seams))
{
    if (!m_seams.clock)
        m_seams.clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    connect(&library, &ImageLibrary::watchFoldersChanged, this, &FolderWatching::restart);
}

FolderWatching::~FolderWatching()
{
    stop();
}

void FolderWatching::restart()
{
    QStringList roots;
    for (const AccessRoot& root : m_library.accessRoots())
        roots << root.path;
    const QStringList candidates = ImageLibrary::watchFolders(m_library.assets.get(), roots);
    const quint64 generation = ++m_generation;
    QPointer<FolderWatching> self(this);
    // Existence and mount questions may wait on a drive: never on the main thread.
    QThreadPool::globalInstance()->start([self, candidates, generation] {
        const QStringList folders = FolderWatcher::folders(candidates);
        MainDelivery::post([self, folders, generation] {
            if (self && self->m_generation == generation)
                self->watch(folders);
        });
    });
}

void FolderWatching::stop()
{
    ++m_generation;
    if (m_watcher)
        m_watcher->stop();
    m_watcher.reset();
}

QStringList FolderWatching::watched() const
{
    return m_watcher ? m_watcher->watchedPaths() : QStringList();
}

void FolderWatching::watch(const QStringList& folders)
{
    if (m_watcher && m_watcher->watchedPaths() == folders)
        return;
    if (m_watcher)
        m_watcher->stop();
    QPointer<FolderWatching> self(this);
    m_watcher
        = FolderWatcher::make(folders, m_seams.latency, [self](const std::optional<QSet<QString>>& paths) {
              if (self)
                  self->changed(paths);
          });
}

void FolderWatching::changed(const std::optional<QSet<QString>>& paths)
{
    ImageLibrary::IDSet all;
    ImageLibrary::IDSet touched;
    for (const ImageAsset& asset : m_library.assets.get()) {
        all.insert(asset.id());
        if (!paths)
            continue;
        // The file itself, or a folder above it that was renamed, moved or removed.
        QString path = PathText::canonical(asset.path());
        while (!path.isEmpty()) {
            if (paths->contains(path)) {
                touched.insert(asset.id());
                break;
            }
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0)
                break;
            path.truncate(slash);
        }
    }
    if (all.isEmpty())
        return;
    if (!paths || m_bursts.add(touched.size(), m_seams.clock())) {
        Q_EMIT m_library.missingFilesCheckWanted(all);
        return;
    }
    if (!touched.isEmpty())
        Q_EMIT m_library.missingFilesCheckWanted(touched);
}

} // namespace vt
