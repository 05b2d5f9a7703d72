/*
 * Counts the pages or images of a file on the shared pool and remembers the text by item id. pages
 * answers from the cache while the item's metadata stamp matches; otherwise it may start a count
 * and returns none. When the count finishes, its handler stores it, raises the generation and
 * schedules a redraw, so that a later call finds the text. Only countPages runs off the main
 * thread; the static state belongs to the main thread.
 */
#include "infopane/InfoPanePages.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "metadata/ContentType.h"
#include "platform/WorkPool.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPdfDocument>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace vt::InfoPaneModel {
namespace {

// Main thread only, so no lock.
struct Counted {
    // The record the count was made for: a file read again is counted again.
    quint64 stamp = 0;
    QString text;
};
QHash<QUuid, Counted>& pagesCache()
{
    static QHash<QUuid, Counted> cache;
    return cache;
}
// When a count was last asked for, and for which record: a file read again
// (moved, replaced) is asked again at once.
struct Asked {
    quint64 stamp = 0;
    QDateTime at;
};
QHash<QUuid, Asked>& pagesAsked()
{
    static QHash<QUuid, Asked> asked;
    return asked;
}
quint64& countsArrived()
{
    static quint64 generation = 0;
    return generation;
}

bool& pagesRedrawSoon()
{
    static bool soon = false;
    return soon;
}

// Gathers arrivals: ten counts within 500 ms cause one redraw. The flag is cleared before the
// call, so a count arriving later can schedule the next one.
void redrawSoon(QPointer<ImageLibrary> library)
{
    if (pagesRedrawSoon())
        return;
    pagesRedrawSoon() = true;
    QTimer::singleShot(500, [library] {
        pagesRedrawSoon() = false;
        if (library)
            library->objectWillChange.call();
    });
}

} // namespace

std::optional<QString> countPages(const QString& filePath)
{
    QString type = QFileInfo(filePath).suffix().toLower();
    // If the content type is unknown too, type stays empty and the image reader gets its try.
    if (type.isEmpty())
        type = ContentType::known(filePath).value_or(QString());
    if (FileStateCheck::refusesOpen(filePath))
        return std::nullopt;
    if (type == QLatin1String("pdf") || type == QLatin1String("ai")) {
        QPdfDocument document;
        if (document.load(filePath) != QPdfDocument::Error::None)
            return std::nullopt;
        const int count = document.pageCount();
        if (count < 1)
            return std::nullopt;
        return QString::number(count);
    }
    QImageReader reader(filePath);
    if (!reader.canRead())
        return std::nullopt;
    const int count = reader.imageCount();
    // Qt gives 0 when a format cannot tell its number of images; that yields none, not "0".
    if (count <= 0)
        return std::nullopt;
    return QString::number(count);
}

std::optional<QString> pages(const ImageAsset& item, const ImageLibrary& library)
{
    // A large selection counts nothing: without counts made, none of its items is looked at.
    const bool large = library.selectedIDs->size() > 20;
    if (large && pagesCache().isEmpty())
        return std::nullopt;
    const auto cached = pagesCache().constFind(item.id());
    if (cached != pagesCache().constEnd() && cached->stamp == item.metadataStamp())
        return cached->text;
    // Tested after the cache, so with 21 items selected existing counts still show but no new one
    // starts.
    if (item.mediaKind() == MediaKind::audio || large)
        return std::nullopt;
    const QDateTime now = library.clock.now();
    const auto asked = pagesAsked().constFind(item.id());
    // Holds back repeats while a count runs or after it failed: asked at 0 s, the same record is
    // asked again from 30 s on.
    if (asked != pagesAsked().constEnd() && asked->stamp == item.metadataStamp()
        && asked->at.msecsTo(now) < 30000)
        return std::nullopt;
    if (DriveStatus::shared().isKnownUnreachable(item.path()))
        return std::nullopt;
    // Noted only after the drive test, so an unreachable drive does not start the 30 second wait.
    pagesAsked().insert(item.id(), Asked { item.metadataStamp(), now });
    QPointer<ImageLibrary> weak(const_cast<ImageLibrary*>(&library));
    const QUuid id = item.id();
    const quint64 stamp = item.metadataStamp();
    const QString path = item.path();
    auto* watcher = new QFutureWatcher<std::optional<QString>>();
    QObject::connect(
        watcher, &QFutureWatcher<std::optional<QString>>::finished, watcher, [watcher, weak, id, stamp] {
            const std::optional<QString> text = watcher->result();
            watcher->deleteLater();
            if (!text)
                return;
            // Stored under the stamp from the time of asking; if the item was read again
            // meanwhile, the stamps differ and pages counts anew.
            pagesCache().insert(id, Counted { stamp, *text });
            ++countsArrived();
            redrawSoon(weak);
        });
    watcher->setFuture(QtConcurrent::run(WorkPool::shared(), [path] {
        WorkPool::lowerThisThread();
        return countPages(path);
    }));
    return std::nullopt;
}

quint64 pageCountsGeneration()
{
    return countsArrived();
}

// Clearing the asked times too lets the next call count at once.
void forgetPageCounts()
{
    pagesCache().clear();
    pagesAsked().clear();
}

} // namespace vt::InfoPaneModel
