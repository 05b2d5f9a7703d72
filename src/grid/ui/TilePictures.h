#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

namespace vt {

class CatalogPictures;
class CollectionGridView;
class ImageAsset;
class ImageLibrary;

// The pictures of the grid's tiles: what the memory cache holds, else the
// stand-in of a changed file or the picture last shown while a new one is
// asked of the catalog's pictures, at most 24 at a time, the tiles asked for
// last first. A tile whose picture could
// not be made waits or gives up as the failed tries say. Main thread; the
// catalog's pictures answer on it.
class TilePictures : public QObject {
    Q_OBJECT
public:
    TilePictures(CollectionGridView& view, ImageLibrary& library, CatalogPictures& pictures);

    static constexpr int kMaxInFlight = 24;

    // A paint starts: the wishes of the last one are dropped.
    void beginPaint();
    // The picture to draw now for a tile in view; asks for a better one when
    // the cache has none at `side`.
    QImage pictureFor(const ImageAsset& asset, int side);
    // Once the tiles in view have what they need, tiles near the view that the
    // cache lacks are wished for too.
    bool roomAhead() const;
    void wishAhead(const ImageAsset& asset);
    // Asks the catalog's pictures for the wished pictures.
    void request();

    bool failed(const QUuid& id) const { return m_failed.contains(id); }
    // The tile asks again when next drawn.
    void clearFailure(const QUuid& id) { m_failed.remove(id); }
    // The tile's kept picture is dropped (a placeholder item whose file changed).
    void forgetLast(const QUuid& id);
    // Keeps state for the tiles `keep` answers true for only.
    void retain(const std::function<bool(const QUuid&)>& keep);

    int requests() const { return m_requests; }
    int inFlight() const { return int(m_inFlight.size()); }

private:
    struct Tile {
        QString key; // picture key at keySide
        int keySide = 0;
        QString keyPath;
        QImage last; // the picture last shown, kept while a new one is made
    };

    void arrived(const QUuid& id, const QString& key, const std::optional<QImage>& image);
    void updateTile(const QUuid& id);

    CollectionGridView& m_view;
    ImageLibrary& m_library;
    CatalogPictures& m_pictures;
    QHash<QUuid, Tile> m_tiles;
    QSet<QUuid> m_failed;
    QHash<QString, QUuid> m_inFlight;
    QList<QPair<QUuid, QString>> m_wanted;
    int m_requests = 0;
};

} // namespace vt
