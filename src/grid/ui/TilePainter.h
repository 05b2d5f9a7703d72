#pragma once

#include "grid/TileBadges.h"
#include "grid/TileFileMarks.h"
#include "library/TileDetailValues.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QUuid>

#include <functional>

class QPainter;
class QRect;
class QWidget;

namespace vt {

class GridVideoController;
class ImageAsset;
class ImageLibrary;

// Draws the thumbnail grid's tiles: the picture fitted and turned with its
// corners rounded, a video playing in the tile, the caption lines, the
// badges, the red frame and the selection ring. Keeps, per tile, the picture
// at its drawn size and the caption lines, until the text is marked stale.
// Main thread (the grid's paint event).
class TilePainter {
public:
    // `widget` gives the palette, font and pixel ratio.
    // The video's frames are made at the size the painter draws them.
    TilePainter(const QWidget& widget, const ImageLibrary& library, GridVideoController& video);

    // The application's symbols by name, drawn in a colour; without them a
    // tile without a picture shows its words alone.
    using Symbols = std::function<QIcon(const QString& name, const QColor& colour)>;
    void setSymbols(Symbols symbols);

    // What a tile shows besides its item and picture.
    struct Marks {
        bool selected = false;
        TileFileMarks::State file;
        bool failed = false; // no picture could be made
        bool editingName = false; // the rename editor covers the first line
        int turns = 0; // quarter turns clockwise
        int textRevision = 0; // the caption lines are made again when this changes
    };
    void paint(QPainter& painter, const ImageAsset& asset, const QRect& rect, const QImage& picture,
        const Marks& marks);

    // The caption font and line height of a text size.
    static QFont captionFont(TileTextSize size);
    static double captionLineHeight(TileTextSize size);
    // The caption lines of an item as a tile of that caption width shows
    // them: cut in the middle where they do not fit.
    static QStringList captionLines(
        const TileDetailValues& values, TileDetails details, const QFont& font, double width);
    // What decides the badges over an item's picture.
    TileBadges::Facts badgeFacts(const ImageAsset& asset, const TileFileMarks::State& file) const;
    struct Caption {
        QFont font;
        double lineHeight = 0;
    };
    // Made again only when the size changes.
    const Caption& caption(TileTextSize size) const;

    // Caption lines are made again on the next paint (all tiles, or one).
    void invalidateText();
    void invalidateText(const QUuid& id);
    // Drawing state kept for the tiles `keep` answers true for only.
    void retain(const std::function<bool(const QUuid&)>& keep);
    qsizetype tileCount() const { return m_tiles.size(); }

private:
    struct Tile {
        qint64 sourceKey = 0; // cacheKey of the picture it was scaled from
        int turns = 0;
        QSize size;
        QPixmap scaled; // the picture at its drawn size, turned
        int textRevision = -1;
        QStringList lines;
    };

    void paintPicture(
        QPainter& painter, Tile& tile, const QRectF& square, const QImage& picture, const Marks& marks);
    void paintPlaceholder(
        QPainter& painter, const ImageAsset& asset, const QRectF& square, const Marks& marks);
    void paintVideo(QPainter& painter, const QRectF& square);
    QIcon symbol(const QString& name, const QColor& colour);
    void paintCaption(QPainter& painter, Tile& tile, const ImageAsset& asset, const QRect& rect,
        const QRectF& square, const Marks& marks);
    void paintBadges(QPainter& painter, const ImageAsset& asset, const QRectF& square, const Marks& marks);
    void paintFrames(QPainter& painter, const QRect& rect, const Marks& marks);

    const QWidget& m_widget;
    const ImageLibrary& m_library;
    GridVideoController& m_video;
    QHash<QUuid, Tile> m_tiles;
    Symbols m_symbols;
    QHash<QString, QIcon> m_symbolIcons; // by name and colour
    mutable Caption m_caption;
    mutable int m_captionSize = -1;
};

} // namespace vt
