#include "infopane/InfoPaneModel.h"

#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "platform/BinaryPlist.h"
#include "platform/UniformType.h"
#include "platform/WorkPool.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QtConcurrent>

#include <cmath>
#include <limits>
#include <utility>

namespace vt::InfoPaneModel {

namespace {

// A size worked out for one picture of an item. Main thread only, so no lock.
struct Sized {
    bool provisional = false;
    quint64 stamp = 0;
    qint64 contentVersion = 0;
    QString text;

    bool standsFor(const ImageAsset& item, bool provisionalNow) const
    {
        return provisional == provisionalNow && stamp == item.metadataStamp()
            && contentVersion == item.contentVersion();
    }
};

QHash<QUuid, Sized>& sizesKnown()
{
    static QHash<QUuid, Sized> known;
    return known;
}

// The items whose picture is being read off the main thread.
QSet<QUuid>& sizesAsked()
{
    static QSet<QUuid> asked;
    return asked;
}

QString sizeText(qint64 bytes)
{
    return FieldTexts::byteText(bytes, FieldTexts::ByteStyle::infoPane);
}

quint64& sizesArrived()
{
    static quint64 generation = 0;
    return generation;
}

// Reads a picture held away from memory in the background; its size is kept
// once it arrives, if it still is the item's picture, and the views redraw.
void askSize(const ImageAsset& item, const ImageLibrary& library, ThumbnailStore::Away away, Sized sized)
{
    const QUuid id = item.id();
    if (sizesAsked().contains(id))
        return;
    sizesAsked().insert(id);
    QPointer<ImageLibrary> weak(const_cast<ImageLibrary*>(&library));
    ThumbnailStore::Fetch fetch = std::exchange(away.fetch, {});
    auto* watcher = new QFutureWatcher<std::optional<qint64>>();
    QObject::connect(watcher, &QFutureWatcher<std::optional<qint64>>::finished, watcher,
        [watcher, weak, id, away = std::move(away), sized = std::move(sized)]() mutable {
            const std::optional<qint64> bytes = watcher->result();
            watcher->deleteLater();
            sizesAsked().remove(id);
            if (!weak || !bytes || !weak->thumbnailStore.stillAway(away))
                return;
            sized.text = sizeText(*bytes);
            sizesKnown().insert(id, std::move(sized));
            ++sizesArrived();
            weak->objectWillChange.call();
        });
    watcher->setFuture(QtConcurrent::run(WorkPool::shared(), [fetch = std::move(fetch)]() -> std::optional<qint64> {
        WorkPool::lowerThisThread();
        const std::optional<QByteArray> data = fetch();
        return data ? std::optional<qint64>(data->size()) : std::nullopt;
    }));
}

} // namespace

std::optional<QString> thumbnailSize(const ImageAsset& item, const ImageLibrary& library)
{
    QHash<QUuid, Sized>& remembered = sizesKnown();
    const ThumbnailStore& store = library.thumbnailStore;
    // A catalog without stored pictures has none to look up by name.
    const bool none = store.children.isEmpty() && store.onDisk.isEmpty() && store.spilled.isEmpty();
    if (none && remembered.isEmpty())
        return std::nullopt;
    const bool provisional = store.provisionalIDs.contains(item.id());
    const auto found = remembered.constFind(item.id());
    if (found != remembered.constEnd() && found->standsFor(item, provisional))
        return found->text;
    if (none)
        return std::nullopt;
    Sized sized { provisional, item.metadataStamp(), item.contentVersion(), {} };
    // A picture away from memory is never read here: the package may lie on a
    // share that does not answer. The field stays empty until its size arrives.
    if (std::optional<ThumbnailStore::Away> away = store.away(item.id())) {
        askSize(item, library, std::move(*away), std::move(sized));
        return std::nullopt;
    }
    const std::optional<QByteArray> data = store.heldData(item.id());
    if (!data)
        return std::nullopt;
    sized.text = sizeText(data->size());
    remembered.insert(item.id(), sized);
    return sized.text;
}

quint64 thumbnailSizesGeneration()
{
    return sizesArrived();
}

std::optional<QString> metadataSize(const ImageAsset& item, const ImageLibrary&)
{
    struct Entry {
        quint64 stamp = 0;
        QString text;
    };
    static QHash<QUuid, Entry> remembered;
    const std::optional<AssetMetadata>& metadata = item.metadata();
    if (!metadata)
        return std::nullopt;
    const auto found = remembered.constFind(item.id());
    if (found != remembered.constEnd() && found->stamp == item.metadataStamp())
        return found->text;
    const QByteArray encoded = BinaryPlist::write(metadata->toPlist());
    if (encoded.isEmpty())
        return std::nullopt;
    const QString text = FieldTexts::byteText(encoded.size(), FieldTexts::ByteStyle::infoPane);
    remembered.insert(item.id(), Entry { item.metadataStamp(), text });
    return text;
}

} // namespace vt::InfoPaneModel
