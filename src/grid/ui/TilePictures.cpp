#include "grid/ui/TilePictures.h"

#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "previews/CatalogPictures.h"

#include <QPointer>
#include <QTimer>

namespace vt {

TilePictures::TilePictures(CollectionGridView& view, ImageLibrary& library, CatalogPictures& pictures)
    : m_view(view)
    , m_library(library)
    , m_pictures(pictures)
{
}

void TilePictures::beginPaint()
{
    m_wanted.clear();
}

QImage TilePictures::pictureFor(const ImageAsset& asset, int side)
{
    Tile& tile = m_tiles[asset.id()];
    if (tile.keySide != side || tile.keyPath != asset.path()) {
        tile.key = CatalogPictures::thumbnailCacheKey(asset.path(), side);
        tile.keySide = side;
        tile.keyPath = asset.path();
    }
    const QString& key = tile.key;
    if (std::optional<QImage> cached = m_pictures.cached(key)) {
        tile.last = *cached;
        return *cached;
    }
    // A stand-in is the old picture of a changed file: shown only while the
    // new one is asked for.
    if (!m_failed.contains(asset.id()) && !m_inFlight.contains(key))
        m_wanted << qMakePair(asset.id(), key);
    if (std::optional<QImage> standIn = m_pictures.standIn(key))
        return *standIn;
    return tile.last;
}

bool TilePictures::roomAhead() const
{
    return m_wanted.isEmpty() && m_inFlight.size() < kMaxInFlight / 2;
}

void TilePictures::wishAhead(const ImageAsset& asset)
{
    const QString key = m_view.pictureKey(asset);
    if (!m_failed.contains(asset.id()) && !m_inFlight.contains(key) && !m_pictures.cached(key))
        m_wanted << qMakePair(asset.id(), key);
}

void TilePictures::request()
{
    const double displayPixel = m_view.displayPixel();
    while (!m_wanted.isEmpty() && m_inFlight.size() < kMaxInFlight) {
        const auto [id, key] = m_wanted.takeFirst();
        const std::optional<int> index = m_view.indexOf(id);
        if (!index || m_inFlight.contains(key))
            continue;
        m_inFlight.insert(key, id);
        ++m_requests;
        QPointer<TilePictures> self(this);
        const QUuid wantedID = id;
        const QString wantedKey = key;
        // Through the decode gate: one decode per key, the tiles asked for last first.
        m_pictures.tilePicture(key, m_view.shownItems().at(*index), displayPixel,
            [self, wantedID, wantedKey](std::optional<QImage> image) {
                if (!self)
                    return;
                self->arrived(wantedID, wantedKey, image);
                if (!self->m_wanted.isEmpty())
                    self->request();
            });
    }
    m_wanted.clear(); // what is not asked for now is asked again when drawn
}

void TilePictures::arrived(const QUuid& id, const QString& key, const std::optional<QImage>& image)
{
    m_inFlight.remove(key);
    const std::optional<int> index = m_view.indexOf(id);
    if (!index)
        return;
    if (image && !image->isNull()) {
        if (const auto it = m_tiles.find(id); it != m_tiles.end())
            it->last = *image;
    } else if (m_library.fileUnavailableReason(id)) {
        m_failed.insert(id); // the file badge says why
    } else {
        const CatalogPictures::ThumbnailTryState state
            = m_pictures.tries().thumbnailTryState(m_view.shownItems().at(*index));
        if (state.kind == CatalogPictures::ThumbnailTry::givenUp) {
            m_failed.insert(id);
        } else if (state.kind == CatalogPictures::ThumbnailTry::waitSeconds) {
            m_failed.insert(id);
            QPointer<TilePictures> self(this);
            QTimer::singleShot(int(std::max(0.3, state.seconds) * 1000), this, [self, id] {
                if (!self)
                    return;
                self->m_failed.remove(id);
                self->updateTile(id);
            });
        }
    }
    updateTile(id);
}

void TilePictures::updateTile(const QUuid& id)
{
    if (const std::optional<int> index = m_view.indexOf(id))
        m_view.viewport()->update(m_view.tileRect(*index));
}

void TilePictures::forgetLast(const QUuid& id)
{
    if (const auto it = m_tiles.find(id); it != m_tiles.end())
        it->last = QImage();
}

void TilePictures::retain(const std::function<bool(const QUuid&)>& keep)
{
    m_tiles.removeIf([&](const QHash<QUuid, Tile>::iterator& it) { return !keep(it.key()); });
}

} // namespace vt
