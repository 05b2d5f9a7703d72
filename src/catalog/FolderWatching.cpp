#include "catalog/FolderWatching.h"

#include "fileops/TrashReturns.h"
#include "filestate/FolderWatcher.h"
#include "library/FileChecking.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace vt {

namespace {

void stopWatcher(std::unique_ptr<FolderWatcher>& watcher)
{
    if (watcher)
        watcher->stop();
    watcher.reset();
}

} // namespace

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
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.active)
        m_seams.active = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    m_catchUp.setSingleShot(true);
    connect(&m_catchUp, &QTimer::timeout, this, [this] {
        // Not in front: the next key-window check looks at the shares.
        if (m_seams.active())
            m_library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::dueOnly);
    });
    connect(&library, &ImageLibrary::watchFoldersChanged, this, &FolderWatching::restart);
    // A Move to Trash or its undo changes the files awaited back; the value is
    // stored after its subscribers are told.
    m_undo = library.undoAction.subscribe(
        [this](const std::optional<UndoableAction>&) {
            if (m_awaitedQueued)
                return;
            m_awaitedQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_awaitedQueued = false;
                    if (m_folders)
                        watchExactly(*m_folders + filesToWatch(*m_folders));
                },
                Qt::QueuedConnection);
        },
        Published<std::optional<UndoableAction>>::Start::skipCurrentValue);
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
    const quint64 run = ++m_foldersRun;
    QPointer<FolderWatching> self(this);
    // Existence and mount questions may wait on a drive: never on the main
    // thread. The paths are gathered there too, from a copy of the list: at
    // a million items gathering them took a tenth of a second of an opening's turn.
    WorkPool::start([self, items = m_library.assets.get(), roots, run]() mutable {
        QStringList itemPaths;
        itemPaths.reserve(items.size());
        for (const ImageAsset& asset : std::as_const(items))
            itemPaths << asset.path();
        // Held through the walk, the copy would keep every item the library
        // changes meanwhile twice.
        items = {};
        const QStringList folders = FolderWatcher::watchFolders(itemPaths, roots);
        MainDelivery::post([self, folders, run] {
            if (self && self->m_foldersRun == run)
                self->applyWatchFolders(folders);
        });
    });
}

void FolderWatching::applyWatchFolders(const QStringList& folders)
{
    m_folders = folders;
    watchExactly(folders + filesToWatch(folders));
}

QStringList FolderWatching::filesToWatch(const QStringList& folders)
{
    // Sets and a sorted list: a Move to Trash may await thousands of files,
    // and the list must come out the same when nothing changed.
    const QStringList awaited = awaitedFiles(folders);
    const QSet<QString> awaitedSet(awaited.cbegin(), awaited.cend());
    QSet<QString> left(m_noLongerAwaited.cbegin(), m_noLongerAwaited.cend());
    for (const QString& path : std::as_const(m_awaited))
        if (!awaitedSet.contains(path))
            left.insert(path);
    m_awaited = awaited;
    m_noLongerAwaited.clear();
    for (const QString& path : std::as_const(left)) {
        // Once the folders cover a file put back, they tell of it.
        const bool covered = std::any_of(folders.cbegin(), folders.cend(),
            [&path](const QString& folder) { return PathText::isInside(path, folder); });
        if (!covered && !awaitedSet.contains(path))
            m_noLongerAwaited << path;
    }
    std::sort(m_noLongerAwaited.begin(), m_noLongerAwaited.end());
    return awaited + m_noLongerAwaited;
}

QStringList FolderWatching::awaitedFiles(const QStringList& folders) const
{
    QStringList files;
    for (const TrashedItem& item : TrashReturns::waiting(m_library)) {
        const QString path = PathText::canonical(item.asset.path());
        const bool covered = std::any_of(folders.cbegin(), folders.cend(),
            [&path](const QString& folder) { return PathText::isInside(path, folder); });
        if (!covered && !files.contains(path))
            files << path;
    }
    return files;
}

void FolderWatching::watchExactly(const QStringList& folders)
{
    if (m_starting ? *m_starting == folders : m_watcher && m_watcher->watchedPaths() == folders)
        return;
    QPointer<FolderWatching> self(this);
    // A running watcher takes the new folders on its own queue: stopping it
    // first would lose what changes until the new watches are set.
    if (m_watcher && !folders.isEmpty()) {
        m_starting = folders;
        m_watcher->watch(folders, [self, folders] {
            if (self && self->m_starting == folders)
                self->m_starting.reset();
        });
        return;
    }
    stopWatcher(m_watcher);
    m_starting = folders;
    const double latency = m_seams.latency;
    // Setting the watches walks the folders.
    WorkPool::start([self, folders, latency] {
        auto made = std::make_shared<std::unique_ptr<FolderWatcher>>(FolderWatcher::make(folders, latency,
            [self](const std::optional<QSet<QString>>& paths, const QList<FolderWatcher::Rename>& renames) {
                if (self)
                    self->changed(paths, renames);
            }));
        MainDelivery::post([self, folders, made] {
            std::unique_ptr<FolderWatcher> watcher = std::move(*made);
            if (!self || self->m_starting != folders) {
                stopWatcher(watcher);
                return;
            }
            self->m_starting.reset();
            self->m_watcher = std::move(watcher);
        });
    });
}

void FolderWatching::stop()
{
    ++m_foldersRun;
    m_starting.reset();
    m_folders.reset();
    m_awaited.clear();
    m_noLongerAwaited.clear();
    stopWatcher(m_watcher);
    m_catchUp.stop();
}

QStringList FolderWatching::watched() const
{
    return m_watcher ? m_watcher->watchedPaths() : QStringList();
}

void FolderWatching::changed(
    const std::optional<QSet<QString>>& paths, const QList<FolderWatcher::Rename>& renames)
{
    if (!paths) {
        m_library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
        return;
    }
    const std::uint64_t revision = m_library.assetsRevision();
    std::shared_ptr<const PathIndex<QUuid>> index;
    ImageLibrary::Items items;
    if (m_pathIndex && m_pathIndex->first == revision)
        index = m_pathIndex->second;
    // The renamed items' new paths are made from their own paths.
    if (!index || !renames.isEmpty())
        items = m_library.assets.get();
    // Files of the last Move to Trash put back where they were bring their items back.
    QList<QPair<QUuid, QString>> trashed;
    for (const TrashedItem& item : TrashReturns::waiting(m_library))
        trashed.append({ item.asset.id(), item.asset.path() });
    QPointer<FolderWatching> self(this);
    WorkPool::start([self, paths = *paths, renames, index, items, revision, trashed]() mutable {
        if (!index) {
            QList<QPair<QUuid, QString>> entries;
            entries.reserve(items.size());
            for (const ImageAsset& asset : std::as_const(items))
                entries.append({ asset.id(), asset.path() });
            index = std::make_shared<const PathIndex<QUuid>>(entries);
        }
        QSet<QUuid> matched = index->matches(paths);
        if (!trashed.isEmpty())
            matched.unite(PathIndex<QUuid>(trashed).matches(paths));
        QHash<QUuid, QString> renamedTo;
        if (!renames.isEmpty() && !matched.isEmpty())
            for (const ImageAsset& asset : std::as_const(items))
                if (matched.contains(asset.id()))
                    if (const std::optional<QString> to = FolderWatcher::renamedPath(asset.path(), renames))
                        renamedTo.insert(asset.id(), *to);
        MainDelivery::post([self, index, matched, renamedTo, revision] {
            if (!self)
                return;
            // Items changed meanwhile: the index is of an older list.
            if (self->m_library.assetsRevision() == revision)
                self->m_pathIndex = std::make_pair(revision, index);
            if (matched.isEmpty())
                return;
            std::optional<QSet<QUuid>> only = matched;
            if (self->m_bursts.add(matched.size(), self->m_seams.clock()))
                only.reset();
            FileChecking* checks = self->m_library.fileChecks();
            if (!renamedTo.isEmpty() && checks)
                checks->checkRenamedFiles(only, renamedTo);
            else
                self->m_library.checkMissingFiles(only, NetworkCheckRule::Mode::always);
        });
    });
}

void FolderWatching::scheduleNetworkCatchUp(
    const QSet<QString>& skipped, const QHash<QString, QDateTime>& lastChecked)
{
    const std::optional<QDateTime> due = NetworkCheckRule::nextDue(skipped, lastChecked);
    if (!due)
        return;
    const qint64 delay = std::max<qint64>(kShortestCatchUpMs, m_seams.now().msecsTo(*due));
    m_catchUp.start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

} // namespace vt
