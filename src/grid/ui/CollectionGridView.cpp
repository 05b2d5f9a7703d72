#include "grid/ui/CollectionGridView.h"
#include "library/LabelSwatches.h"

#include "app/CommandResponder.h"
#include "app/ui/CatalogWindowRole.h"
#include "filestate/DriveStatus.h"
#include "grid/GridKeys.h"
#include "grid/TileDetailText.h"
#include "grid/ui/GridAlerts.h"
#include "grid/ui/GridVideoController.h"
#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "library/Orientation.h"
#include "list/ColumnMenuLayout.h"
#include "metadata/MediaFormats.h"
#include "platform/UserDefaults.h"
#include "previews/GridDecodeService.h"
#include "previews/ThumbnailCache.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vt {

using GridGeometry::ArrowDir;
using GridGeometry::PageDir;

namespace {

constexpr int kMaxInFlight = 24;
const QString kPlayOnSelectKey = QStringLiteral("VT.grid.playVideoOnSelect");

QColor labelColour(std::optional<LabelColor> label, const QPalette& palette)
{
    return label ? LabelSwatches::displayColor(*label) : palette.color(QPalette::WindowText);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor fileStatusRed(const QPalette& p)
{
    return isDark(p) ? QColor::fromRgbF(0.88f, 0.28f, 0.30f) : QColor::fromRgbF(0.66f, 0.18f, 0.20f);
}

QColor fileStatusOrange(const QPalette& p)
{
    return isDark(p) ? QColor::fromRgbF(0.86f, 0.52f, 0.16f) : QColor::fromRgbF(0.72f, 0.40f, 0.10f);
}

QColor pinGreen(const QPalette& p)
{
    return isDark(p) ? QColor(125, 181, 72) : QColor(76, 138, 42);
}

QString fileName(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QFont captionFont(TileTextSize size)
{
    QFont font = QApplication::font();
    font.setPointSizeF(size.captionPointSize());
    return font;
}

// The window's pixel ratio; the main screen's without a window; else 2.
double backingScale(const QWidget* widget)
{
    if (widget->window() && widget->window()->windowHandle())
        return widget->devicePixelRatioF();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 2;
}

} // namespace

struct CollectionGridView::Tile {
    QString key; // picture key at keySide
    int keySide = 0;
    QString keyPath;
    qint64 sourceKey = 0; // cacheKey of the picture it was scaled from
    int turns = 0;
    QSize size;
    QPixmap scaled; // the picture at its drawn size, turned
    QImage last; // the picture last shown, kept while a new one is made
    int textRevision = -1;
    QStringList lines;
    QString spoken;
};

CollectionGridView::CollectionGridView(ImageLibrary& library, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_library(library)
    , m_video(new GridVideoController(library, this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(40);
    setAccessibleName(QStringLiteral("Thumbnails"));

    m_renameTimer.setSingleShot(true);
    connect(&m_renameTimer, &QTimer::timeout, this, [this] { beginRename(m_renameID); });
    m_playClickTimer.setSingleShot(true);
    connect(&m_playClickTimer, &QTimer::timeout, this, [this] { handleVideoSingleClick(m_playClickIndex); });

    m_willChange = library.objectWillChange.add([this] { queueUpdate(); });
    m_pictures = library.thumbnailsChanged.add([this] { viewport()->update(); });
    m_playing = library.gridPlayingID.subscribe([this](const std::optional<QUuid>& playing) {
        // Runs before the value is stored: act on the value given.
        const std::optional<int> index = playing ? indexOf(*playing) : std::nullopt;
        if (!index) {
            if (m_video->hostID())
                m_video->stop();
            return;
        }
        const ImageAsset& asset = m_shown.at(*index);
        if (asset.mediaKind() != MediaKind::video) {
            m_video->stop();
            return;
        }
        m_video->play(asset.id(), asset.path(), turnsFor(asset));
    });
    connect(m_video, &GridVideoController::tileChanged, this, [this](const QUuid& id) {
        if (const std::optional<int> index = indexOf(id))
            viewport()->update(tileRect(*index));
    });

    update();
}

CollectionGridView::~CollectionGridView()
{
    m_willChange.cancel();
    m_playing.cancel();
    // The editor must not report the end of its edit to a grid going away.
    m_editingID.reset();
    if (m_editor) {
        m_editor->disconnect(this);
        m_editor->removeEventFilter(this);
        delete m_editor;
    }
    qDeleteAll(m_tiles);
}

// ---------------------------------------------------------------- following the library

void CollectionGridView::queueUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QPointer<CollectionGridView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->update();
    });
}

void CollectionGridView::update()
{
    m_updateQueued = false;
    ImageLibrary& lib = m_library;
    // File state.
    if (m_missing != lib.missingIDs.get() || m_changed != lib.changedIDs.get()
        || m_notes != lib.fileNotes.get()) {
        const QSet<QUuid> affected = GridSync::fileStateChanges(
            m_missing, lib.missingIDs.get(), m_changed, lib.changedIDs.get(), m_notes, lib.fileNotes.get());
        m_missing = lib.missingIDs.get();
        m_changed = lib.changedIDs.get();
        m_notes = lib.fileNotes.get();
        reloadTiles(affected);
    }
    // List.
    if (m_lastRevision != lib.assetsRevision() || m_lastFilterRevision != lib.filterRevision.get()
        || m_shown.constData() != lib.cachedDisplayedAssets().constData()
        || m_shown.size() != lib.cachedDisplayedAssets().size()) {
        m_lastRevision = lib.assetsRevision();
        m_lastFilterRevision = lib.filterRevision.get();
        applySnapshot();
    }
    // Selection: only the highlight changes, never the list.
    if (m_highlight != lib.selectedIDs.get()) {
        m_highlight = lib.selectedIDs.get();
        viewport()->update();
    }
    const std::optional<QUuid> current = keyboardCurrentID();
    const std::optional<int> currentIndex = current ? indexOf(*current) : std::nullopt;
    const QString spoken = currentIndex ? spokenLabel(*currentIndex) : QString();
    if (spoken != accessibleDescription())
        setAccessibleDescription(spoken);
    // Orientation edits.
    if (m_lastOrientationEdits != lib.editedOrientations.get()) {
        const QSet<QUuid> affected
            = GridSync::mapChanges(m_lastOrientationEdits, lib.editedOrientations.get());
        m_lastOrientationEdits = lib.editedOrientations.get();
        reloadTiles(affected);
        if (const std::optional<QUuid> host = m_video->hostID(); host && affected.contains(*host))
            if (const std::optional<int> i = indexOf(*host))
                m_video->setQuarterTurns(turnsFor(m_shown.at(*i)));
    }
    // Tile size and look.
    const bool sizeChanged = !(m_lastThumbnailSize == lib.thumbnailSize.get());
    const bool lookChanged
        = m_lastDetails != lib.tileDetails.get() || !(m_lastTextSize == lib.tileTextSize.get());
    if (sizeChanged)
        m_lastThumbnailSize = lib.thumbnailSize.get();
    if (lookChanged) {
        m_lastDetails = lib.tileDetails.get();
        m_lastTextSize = lib.tileTextSize.get();
        m_lastTileTextRevision = lib.tileTextRevision;
        for (Tile* tile : std::as_const(m_tiles))
            tile->textRevision = -1;
    } else if (m_lastTileTextRevision != lib.tileTextRevision) {
        m_lastTileTextRevision = lib.tileTextRevision;
        for (Tile* tile : std::as_const(m_tiles))
            tile->textRevision = -1;
        viewport()->update();
    }
    if (sizeChanged || lookChanged)
        invalidateItemSize();
    // Reveal.
    if (m_lastRevealRequest != lib.revealRequest.get()) {
        m_lastRevealRequest = lib.revealRequest.get();
        QList<int> wanted;
        for (const QUuid& id : lib.selectedIDs.get())
            if (const std::optional<int> i = indexOf(id))
                wanted << *i;
        if (!wanted.isEmpty()) {
            const int first = *std::min_element(wanted.begin(), wanted.end());
            if (!visibleContentRect().contains(m_layout.frame(first)))
                scrollItemIntoView(first);
        }
    }
}

void CollectionGridView::applySnapshot()
{
    const QList<ImageAsset>& items = m_library.cachedDisplayedAssets();
    const GridSync::Result result = GridSync::compare(m_shown, m_shownIDs, items, m_library.isScanning.get());
    m_lastSyncKind = result.kind;
    ++m_syncCount;
    if (result.kind == GridSync::Kind::sameIDs) {
        m_shown = items;
        m_lastReloaded = result.reload;
        reloadTiles(result.reload);
        return;
    }
    // While adding, keep the item at the top of the view where it is.
    std::optional<QPair<QUuid, double>> anchor;
    if (m_library.isScanning.get() && scrollOffset() > 0)
        if (const std::optional<int> a = zoomAnchor())
            anchor = qMakePair(m_shown.at(*a).id(), m_layout.frame(*a).top() - scrollOffset());
    showAssets(items);
    m_shownIDs.clear();
    m_shownIDs.reserve(items.size());
    for (const ImageAsset& asset : items)
        m_shownIDs << asset.id();
    m_lastReloaded.clear();
    if (m_video->hostID() && !m_indexByID.contains(*m_video->hostID()))
        m_video->stop();
    invalidateItemSize();
    if (anchor)
        if (const std::optional<int> i = indexOf(anchor->first)) {
            const double target = m_layout.frame(*i).top() - anchor->second;
            if (std::abs(target - scrollOffset()) > 0.5)
                verticalScrollBar()->setValue(int(std::lround(target)));
        }
    viewport()->update();
}

void CollectionGridView::showAssets(const QList<ImageAsset>& items)
{
    m_shown = items;
    m_indexByID.clear();
    m_indexByID.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        m_indexByID.insert(items.at(i).id(), i); // later duplicates keep the first
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!m_indexByID.contains(it.key())) {
            delete it.value();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
}

void CollectionGridView::reloadTiles(const std::optional<QSet<QUuid>>& ids)
{
    if (ids && ids->isEmpty())
        return;
    const QRectF visible = visibleContentRect();
    const auto [from, to] = m_layout.range(visible);
    for (int i = from; i < to && i < m_shown.size(); ++i) {
        const QUuid& id = m_shown.at(i).id();
        if (ids && !ids->contains(id))
            continue;
        if (Tile* tile = m_tiles.value(id)) {
            tile->textRevision = -1;
            if (m_library.placeholderIDs.contains(id))
                tile->last = QImage();
        }
        m_failed.remove(id);
        viewport()->update(tileRect(i));
    }
}

// The caption font and line height of the library's text size, made again
// only when the size changes (fonts are never kept beyond the grid's life).
const CollectionGridView::Caption& CollectionGridView::caption() const
{
    const TileTextSize size = m_library.tileTextSize.get();
    if (m_caption.size != int(size.value)) {
        m_caption.font = captionFont(size);
        m_caption.lineHeight = captionLineHeight(size);
        m_caption.size = int(size.value);
    }
    return m_caption;
}

double CollectionGridView::captionLineHeight(TileTextSize size)
{
    const QFontMetricsF metrics(captionFont(size));
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

void CollectionGridView::invalidateItemSize()
{
    const int lines = int(std::min<qsizetype>(m_library.tileDetails.get().lines().size(), 4));
    const QSizeF size = GridGeometry::itemSize(
        m_library.thumbnailSize.get(), lines, captionLineHeight(m_library.tileTextSize.get()));
    const bool changed = size != m_layout.item;
    std::optional<int> anchor;
    double delta = 0;
    if (changed && m_layout.count > 0) {
        anchor = zoomAnchor();
        if (anchor)
            delta = m_layout.frame(*anchor).top() - scrollOffset();
    }
    m_layout.item = size;
    m_layout.count = int(m_shown.size());
    m_layout.viewWidth = viewport()->width();
    updateScrollRange();
    if (changed) {
        for (Tile* tile : std::as_const(m_tiles))
            tile->textRevision = -1;
        if (anchor && *anchor < m_layout.count) {
            const double maxY = std::max(0.0, m_layout.contentHeight() - viewport()->height());
            const double target = std::min(maxY, std::max(0.0, m_layout.frame(*anchor).top() - delta));
            verticalScrollBar()->setValue(int(std::lround(target)));
            // Then the first selected tile, unless it is wholly in view.
            QList<int> selected;
            for (const QUuid& id : m_library.selectedIDs.get())
                if (const std::optional<int> i = indexOf(id))
                    selected << *i;
            if (!selected.isEmpty()) {
                const int first = *std::min_element(selected.begin(), selected.end());
                if (!visibleContentRect().contains(m_layout.frame(first)))
                    scrollItemIntoView(first);
            }
        }
    }
    viewport()->update();
}

void CollectionGridView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(std::max(1, height));
    bar->setRange(0, std::max(0, int(std::ceil(m_layout.contentHeight())) - height));
}

std::optional<int> CollectionGridView::zoomAnchor() const
{
    const QRectF visible = visibleContentRect();
    QList<int> selected;
    for (const QUuid& id : m_library.selectedIDs.get())
        if (const std::optional<int> i = indexOf(id))
            selected << *i;
    if (!selected.isEmpty()) {
        const int first = *std::min_element(selected.begin(), selected.end());
        if (m_layout.frame(first).intersects(visible))
            return first;
    }
    if (m_library.anchorID.get())
        if (const std::optional<int> i = indexOf(*m_library.anchorID.get()))
            if (m_layout.frame(*i).intersects(visible))
                return *i;
    const auto [from, to] = m_layout.range(visible);
    if (from < to)
        return from;
    return std::nullopt;
}

QRectF CollectionGridView::visibleContentRect() const
{
    return QRectF(0, scrollOffset(), viewport()->width(), viewport()->height());
}

int CollectionGridView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

QRect CollectionGridView::tileRect(int index) const
{
    return m_layout.frame(index).translated(0, -scrollOffset()).toAlignedRect();
}

QRect CollectionGridView::captionRect(int index) const
{
    const QRectF picture = m_layout.pictureRect(index).translated(0, -scrollOffset());
    const double lineHeight = caption().lineHeight;
    const QRectF frame = m_layout.frame(index).translated(0, -scrollOffset());
    return QRectF(frame.left() + 6, picture.bottom() + 2, frame.width() - 12, lineHeight).toAlignedRect();
}

std::optional<int> CollectionGridView::indexAt(QPoint p) const
{
    return m_layout.indexAt(QPointF(p.x(), p.y() + scrollOffset()));
}

int CollectionGridView::pictureSide() const
{
    return GridGeometry::pictureSide(backingScale(this) * m_library.thumbnailSize.get());
}

void CollectionGridView::scrollItemIntoView(int index)
{
    if (index < 0 || index >= m_layout.count)
        return;
    const QRectF frame = m_layout.frame(index);
    const QRectF visible = visibleContentRect();
    if (frame.top() < visible.top())
        verticalScrollBar()->setValue(int(std::floor(frame.top())));
    else if (frame.bottom() > visible.bottom())
        verticalScrollBar()->setValue(int(std::ceil(frame.bottom() - visible.height())));
}

void CollectionGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_layout.viewWidth = viewport()->width();
    m_layout.count = int(m_shown.size());
    updateScrollRange();
    for (Tile* tile : std::as_const(m_tiles))
        tile->textRevision = -1;
    if (!m_initialScrollDone && m_layout.count > 0 && viewport()->height() > 0) {
        // First layout: the selection shown, the first selected tile in view.
        m_initialScrollDone = true;
        QList<int> selected;
        for (const QUuid& id : m_library.selectedIDs.get())
            if (const std::optional<int> i = indexOf(id))
                selected << *i;
        if (!selected.isEmpty())
            scrollItemIntoView(*std::min_element(selected.begin(), selected.end()));
    }
    placeEditor();
}

void CollectionGridView::scrollContentsBy(int, int)
{
    viewport()->update();
    placeEditor();
    // The playing tile scrolled wholly out of view stops.
    if (const std::optional<QUuid> host = m_video->hostID())
        if (const std::optional<int> i = indexOf(*host))
            if (!tileRect(*i).intersects(viewport()->rect()))
                m_library.gridPlayingID.set(std::nullopt);
}

void CollectionGridView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // Pinch-like zoom with Ctrl and the wheel.
        const double factor = std::pow(1.0015, event->angleDelta().y());
        m_library.setThumbnailSize(m_library.thumbnailSize.get() * factor);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------- painting

int CollectionGridView::turnsFor(const ImageAsset& asset) const
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const int stored = ext && ext->orientation() ? int(*ext->orientation()) : 1;
    return Orientation::extraTurns(stored, m_library.effectiveOrientation(asset));
}

QString CollectionGridView::pictureKey(const ImageAsset& asset) const
{
    return ImageLibrary::thumbnailCacheKey(asset.path(), pictureSide());
}

QImage CollectionGridView::pictureFor(const ImageAsset& asset, Tile& tile)
{
    const int side = pictureSide();
    if (tile.keySide != side || tile.keyPath != asset.path()) {
        tile.key = ImageLibrary::thumbnailCacheKey(asset.path(), side);
        tile.keySide = side;
        tile.keyPath = asset.path();
    }
    const QString& key = tile.key;
    if (std::optional<QImage> cached = ThumbnailCache::shared().object(key)) {
        tile.last = *cached;
        return *cached;
    }
    if (std::optional<QImage> standIn = ThumbnailCache::shared().standIn(key))
        return *standIn;
    if (!m_failed.contains(asset.id()) && !m_inFlight.contains(key))
        m_wanted << qMakePair(asset.id(), key);
    return tile.last;
}

void CollectionGridView::requestPictures()
{
    const double displayPixel = backingScale(this) * m_library.thumbnailSize.get();
    while (!m_wanted.isEmpty() && m_inFlight.size() < kMaxInFlight) {
        const auto [id, key] = m_wanted.takeFirst();
        const std::optional<int> index = indexOf(id);
        if (!index || m_inFlight.contains(key))
            continue;
        m_inFlight.insert(key, id);
        ++m_pictureRequests;
        QPointer<CollectionGridView> self(this);
        const QUuid wantedID = id;
        const QString wantedKey = key;
        // Through the decode gate: one decode per key, the tiles asked for last first.
        GridDecodeService::shared().image(key, m_shown.at(*index), displayPixel, m_library,
            [self, wantedID, wantedKey](std::optional<QImage> image) {
                if (self)
                    self->pictureArrived(wantedID, wantedKey, image);
            });
    }
    m_wanted.clear(); // what is not asked for now is asked again when drawn
}

void CollectionGridView::pictureArrived(
    const QUuid& id, const QString& key, const std::optional<QImage>& image)
{
    m_inFlight.remove(key);
    const std::optional<int> index = indexOf(id);
    if (index) {
        if (image && !image->isNull()) {
            if (Tile* tile = m_tiles.value(id))
                tile->last = *image;
        } else {
            const ImageAsset& asset = m_shown.at(*index);
            if (!m_library.fileUnavailableReason(id)) {
                const ImageLibrary::ThumbnailTryState state = m_library.thumbnailTryState(asset);
                if (state.kind == ImageLibrary::ThumbnailTry::givenUp) {
                    m_failed.insert(id);
                } else if (state.kind == ImageLibrary::ThumbnailTry::waitSeconds) {
                    m_failed.insert(id);
                    QPointer<CollectionGridView> self(this);
                    QTimer::singleShot(int(std::max(0.3, state.seconds) * 1000), this, [self, id] {
                        if (!self)
                            return;
                        self->m_failed.remove(id);
                        if (const std::optional<int> i = self->indexOf(id))
                            self->viewport()->update(self->tileRect(*i));
                    });
                }
            } else {
                m_failed.insert(id); // the file badge says why
            }
        }
        viewport()->update(tileRect(*index));
    }
    if (!m_wanted.isEmpty())
        requestPictures();
}

void CollectionGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF visible = visibleContentRect();
    const auto [from, to] = m_layout.range(visible);
    m_wanted.clear();
    for (int i = from; i < to && i < m_shown.size(); ++i) {
        const QRect rect = tileRect(i);
        if (rect.intersects(event->rect()))
            paintTile(painter, i, rect);
    }
    // Ahead of scrolling, once the visible tiles have what they need: the tiles
    // half a view above and below.
    if (m_wanted.isEmpty() && m_inFlight.size() < kMaxInFlight / 2) {
        const double margin = visible.height() / 2;
        const auto [aheadFrom, aheadTo] = m_layout.range(visible.adjusted(0, -margin, 0, margin));
        for (int i = aheadFrom; i < aheadTo && i < m_shown.size(); ++i) {
            if (i >= from && i < to)
                continue;
            const ImageAsset& asset = m_shown.at(i);
            const QString key = pictureKey(asset);
            if (!m_failed.contains(asset.id()) && !m_inFlight.contains(key)
                && !ThumbnailCache::shared().object(key))
                m_wanted << qMakePair(asset.id(), key);
        }
    }
    if (m_tracking == Tracking::rubberBand && !m_rubberBand.isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.2f);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        painter.drawRect(m_rubberBand.translated(0, -scrollOffset()));
    }
    if (m_barVisible) {
        painter.fillRect(m_barRect.translated(0, -scrollOffset()), palette().color(QPalette::Highlight));
    }
    painter.end();
    // Tiles that left the view keep no drawing state.
    if (m_tiles.size() > 4 * std::max(1, to - from) + 64) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            const int index = m_indexByID.value(it.key(), -1);
            if (index < from || index >= to) {
                delete it.value();
                it = m_tiles.erase(it);
            } else {
                ++it;
            }
        }
    }
    requestPictures();
}

void CollectionGridView::paintTile(QPainter& painter, int index, const QRect& rect)
{
    const ImageAsset& asset = m_shown.at(index);
    const QUuid& id = asset.id();
    Tile*& slot = m_tiles[id];
    if (!slot)
        slot = new Tile;
    Tile& tile = *slot;
    const QPalette& pal = palette();
    const bool selected = m_highlight.contains(id);
    const std::optional<FileNote> note
        = m_notes.contains(id) ? std::optional<FileNote>(m_notes.value(id)) : std::nullopt;
    const bool missing = m_missing.contains(id);
    const bool changed = m_changed.contains(id);
    const bool framed = missing || changed
        || (note && (note->kind == FileNote::Kind::offline || note->kind == FileNote::Kind::inTrash));
    const bool dimmed = !missing && !changed && note
        && (note->kind == FileNote::Kind::offline || note->kind == FileNote::Kind::inTrash);
    const QColor accent = pal.color(QPalette::Highlight);

    painter.setRenderHint(QPainter::Antialiasing, true);
    if (selected) {
        QColor back = accent;
        back.setAlphaF(0.18f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), 8, 8);
        painter.fillPath(path, back);
    }

    // The picture, fitted into its square; its rounded corners are baked in.
    const QRectF square(rect.x() + 6, rect.y() + 6, rect.width() - 12, rect.width() - 12);
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    {
        const QImage picture = pictureFor(asset, tile);
        const int turns = turnsFor(asset);
        if (!picture.isNull()) {
            QSizeF shown = (turns % 2 ? picture.size().transposed() : picture.size()).toSizeF();
            shown.scale(square.size(), Qt::KeepAspectRatio);
            const double dpr = devicePixelRatioF();
            const QSize pixels = (shown * dpr).toSize();
            if (tile.sourceKey != picture.cacheKey() || tile.turns != turns || tile.size != pixels) {
                const QImage turned = Orientation::rotate(picture, turns);
                const QImage scaled = turned.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
                rounded.fill(Qt::transparent);
                {
                    QPainter p(&rounded);
                    p.setRenderHint(QPainter::Antialiasing, true);
                    QPainterPath corners;
                    const double r = 6 * dpr;
                    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), r, r);
                    p.setClipPath(corners);
                    p.drawImage(0, 0, scaled);
                }
                tile.scaled = QPixmap::fromImage(std::move(rounded));
                tile.scaled.setDevicePixelRatio(dpr);
                tile.sourceKey = picture.cacheKey();
                tile.turns = turns;
                tile.size = pixels;
            }
            const QRectF target(square.center().x() - shown.width() / 2,
                square.center().y() - shown.height() / 2, shown.width(), shown.height());
            if (dimmed)
                painter.setOpacity(0.45);
            painter.drawPixmap(target.topLeft(), tile.scaled);
            painter.setOpacity(1);
        } else {
            painter.fillPath(clip, pal.color(QPalette::Base));
            if (m_failed.contains(id) && !m_library.fileUnavailableReason(id)) {
                painter.save();
                painter.setPen(pal.color(QPalette::PlaceholderText));
                QFont small = font();
                small.setPointSizeF(std::max(8.0, small.pointSizeF() - 2));
                painter.setFont(small);
                const QRectF box = square.adjusted(8, 0, -8, 0);
                const bool video = asset.mediaKind() == MediaKind::video;
                painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap,
                    video ? asset.effectiveType() : QStringLiteral("Cannot show this file"));
                painter.restore();
            }
        }
        // A video playing in this tile draws over the picture.
        if (m_video->hostID() == id) {
            const QImage& frame = m_video->frame();
            if (!frame.isNull()) {
                const int q = ((m_video->quarterTurns() % 4) + 4) % 4;
                QSizeF shown = (q % 2 ? frame.size().transposed() : frame.size()).toSizeF();
                shown.scale(square.size(), Qt::KeepAspectRatio);
                painter.save();
                painter.setClipPath(clip);
                painter.fillPath(clip, Qt::black);
                painter.translate(square.center());
                painter.rotate(90.0 * q);
                const QSizeF drawn = q % 2 ? shown.transposed() : shown;
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(
                    QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), frame);
                painter.restore();
            } else if (m_video->showsSpinner()) {
                painter.save();
                painter.setPen(QPen(pal.color(QPalette::PlaceholderText), 3));
                const QRectF ring(square.center().x() - 12, square.center().y() - 12, 24, 24);
                painter.drawArc(ring, 90 * 16, -270 * 16);
                painter.restore();
            }
        }
    }

    // Text lines.
    const TileDetails details = m_library.tileDetails.get();
    const QColor textColour = labelColour(asset.label(), pal);
    const int textRevision = int(m_lastTileTextRevision & 0x7fffffff);
    if (tile.textRevision != textRevision) {
        const TileDetailValues values = m_library.tileDetailValues(asset);
        const QStringList lines = TileDetailText::lines(values, details);
        const QFontMetricsF metrics(caption().font);
        tile.lines.clear();
        for (qsizetype i = 0; i < lines.size() && i < 4; ++i)
            tile.lines << metrics.elidedText(lines.at(i), Qt::ElideMiddle, rect.width() - 12);
        tile.textRevision = textRevision;
    }
    if (!tile.lines.isEmpty()) {
        painter.setFont(caption().font);
        painter.setPen(textColour);
        const double lineHeight = caption().lineHeight;
        double y = square.bottom() + 2;
        for (qsizetype i = 0; i < tile.lines.size(); ++i) {
            const bool editing = i == 0 && m_editingID == id;
            if (!editing)
                painter.drawText(QRectF(rect.x() + 6, y, rect.width() - 12, lineHeight), Qt::AlignCenter,
                    tile.lines.at(i));
            y += lineHeight;
        }
    }

    // Badges over the picture.
    auto badge = [&](const QRectF& where, const QString& glyph, const QColor& tint) {
        QPainterPath path;
        path.addRoundedRect(where, 5, 5);
        QColor back = pal.color(QPalette::Window);
        back.setAlphaF(0.85f);
        painter.fillPath(path, back);
        painter.setPen(tint);
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        painter.setFont(f);
        painter.drawText(where, Qt::AlignCenter, glyph);
    };
    const TileDetailValues* values = nullptr;
    TileDetailValues valuesStore;
    if (details.contains(TileDetails::locationBadge) || details.contains(TileDetails::clockBadge)) {
        valuesStore = m_library.tileDetailValues(asset);
        values = &valuesStore;
    }
    if (values && details.contains(TileDetails::locationBadge) && values->hasLocation)
        badge(QRectF(square.left() + 4, square.top() + 4, 20, 20), QStringLiteral("\u2316"), pinGreen(pal));
    if (values && details.contains(TileDetails::clockBadge) && values->timeUncertain)
        badge(QRectF(square.left() + 4, square.bottom() - 24, 20, 20), QStringLiteral("?"),
            QColor(255, 149, 0));
    QString fileGlyph;
    QColor fileTint;
    if (missing) {
        fileGlyph = QStringLiteral("\u26A0");
        fileTint = fileStatusRed(pal);
    } else if (changed) {
        fileGlyph = QStringLiteral("\u21C4");
        fileTint = fileStatusRed(pal);
    } else if (note) {
        switch (note->kind) {
        case FileNote::Kind::cloudOnly:
            fileGlyph = QStringLiteral("\u2601");
            fileTint = QColor(0, 122, 255);
            break;
        case FileNote::Kind::inTrash:
            fileGlyph = QStringLiteral("\u2716");
            fileTint = fileStatusOrange(pal);
            break;
        case FileNote::Kind::changed:
            fileGlyph = QStringLiteral("\u270E");
            fileTint = pal.color(QPalette::PlaceholderText);
            break;
        case FileNote::Kind::offline:
            fileGlyph = QStringLiteral("\u23CF");
            fileTint = QColor(142, 142, 147);
            break;
        }
    }
    if (!fileGlyph.isEmpty())
        badge(QRectF(square.right() - 24, square.top() + 4, 20, 20), fileGlyph, fileTint);
    const bool writable = MediaFormats::embeddableExtensions().contains(asset.fileExtension())
        && !m_library.cantShowIDs.get().contains(id);
    if (!writable && !details.contains(TileDetails::hideCatalogOnlyBadge)) {
        painter.setPen(textColour);
        QFont f = font();
        f.setPixelSize(12);
        painter.setFont(f);
        painter.drawText(QRectF(square.center().x() - 10, square.top() + 4, 20, 20), Qt::AlignCenter,
            QStringLiteral("\u25A3"));
    }

    // The red frame, then the ring inside it.
    if (framed) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter.strokePath(path, QPen(fileStatusRed(pal), 3));
    }
    if (selected) {
        const double inset = framed ? 3 : 0;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1),
            framed ? 6 : 8, framed ? 6 : 8);
        painter.strokePath(path, QPen(accent, 2));
    }
}

bool CollectionGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinchBase = m_library.thumbnailSize.get();
            m_pinchCumulative = 0;
            return true;
        case Qt::ZoomNativeGesture:
            m_pinchCumulative += gesture->value();
            m_library.setThumbnailSize(
                (m_pinchCumulative + 1) * m_pinchBase.value_or(m_library.thumbnailSize.get()));
            return true;
        case Qt::EndNativeGesture:
            m_pinchBase.reset();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<int> i = indexAt(help->pos())) {
            // Tiles with a file badge answer with their file state over the whole tile.
            const QUuid& id = m_shown.at(*i).id();
            const bool badged = m_missing.contains(id) || m_changed.contains(id) || m_notes.contains(id);
            const QString words = badged ? m_library.fileStateWords(id) : QString();
            if (!words.isEmpty()) {
                QToolTip::showText(help->globalPos(), words, viewport(), tileRect(*i));
                return true;
            }
            // A caption line cut short shows its whole text.
            const TileDetailValues values = m_library.tileDetailValues(m_shown.at(*i));
            const QStringList lines = TileDetailText::lines(values, m_library.tileDetails.get());
            const double lineHeight = captionLineHeight(m_library.tileTextSize.get());
            const int line = int((help->pos().y() - captionRect(*i).top()) / lineHeight);
            if (help->pos().y() >= captionRect(*i).top() && line >= 0 && line < lines.size()) {
                QToolTip::showText(help->globalPos(), lines.at(line), viewport());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QString CollectionGridView::spokenLabel(int index) const
{
    if (index < 0 || index >= m_shown.size())
        return {};
    const ImageAsset& asset = m_shown.at(index);
    const std::optional<QString> label
        = asset.label() ? std::optional<QString>(LabelColors::uiName(*asset.label())) : std::nullopt;
    QString spoken = TileDetailText::spoken(m_library.tileDetailValues(asset), m_library.tileDetails.get(),
        label, m_library.fileStateWords(asset.id()));
    const bool writable = MediaFormats::embeddableExtensions().contains(asset.fileExtension())
        && !m_library.cantShowIDs.get().contains(asset.id());
    if (!writable)
        spoken += QStringLiteral(", changes saved in the catalog only");
    return spoken;
}

// ---------------------------------------------------------------- selection

std::optional<int> CollectionGridView::indexOf(const QUuid& id) const
{
    const auto it = m_indexByID.constFind(id);
    if (it == m_indexByID.cend() || *it >= m_shown.size())
        return std::nullopt;
    return *it;
}

std::optional<QUuid> CollectionGridView::keyboardCurrentID() const
{
    const QSet<QUuid>& selected = m_library.selectedIDs.get();
    if (m_library.anchorID.get() && selected.contains(*m_library.anchorID.get()))
        return m_library.anchorID.get();
    for (const ImageAsset& asset : m_library.cachedDisplayedAssets())
        if (selected.contains(asset.id()))
            return asset.id();
    return std::nullopt;
}

void CollectionGridView::syncSelection(const QSet<QUuid>& ids, std::optional<QUuid> lastClicked)
{
    std::optional<QUuid> anchor;
    if (lastClicked && ids.contains(*lastClicked))
        anchor = lastClicked;
    else if (m_library.anchorID.get() && ids.contains(*m_library.anchorID.get()))
        anchor = m_library.anchorID.get();
    else {
        for (const ImageAsset& asset : m_library.cachedDisplayedAssets())
            if (ids.contains(asset.id())) {
                anchor = asset.id();
                break;
            }
        if (!anchor && !ids.isEmpty())
            anchor = *ids.begin();
    }
    m_scrolledAway = false;
    m_highlight = ids;
    m_library.syncSelectionFromGrid(ids, anchor);
    viewport()->update();
}

void CollectionGridView::selectOnly(int index)
{
    const QUuid id = m_shown.at(index).id();
    m_highlight = { id };
    scrollItemIntoView(index);
    m_library.selectSingle(id);
    viewport()->update();
}

bool CollectionGridView::shiftClick(int index)
{
    std::optional<QUuid> fixed;
    if (m_extendFixed && m_library.selectedIDs.get() == m_extendSelected)
        fixed = m_extendFixed;
    else
        fixed = m_library.anchorID.get();
    if (!fixed)
        return false;
    const std::optional<int> fixedIndex = indexOf(*fixed);
    if (!fixedIndex)
        return false;
    extendRange(*fixedIndex, index, *fixed);
    m_extendFixed = fixed;
    m_extendCursor = m_shown.at(index).id();
    m_extendSelected = m_library.selectedIDs.get();
    return true;
}

void CollectionGridView::extendRange(int anchorIndex, int clicked, const QUuid& anchor)
{
    QSet<QUuid> range;
    for (int i = std::min(anchorIndex, clicked); i <= std::max(anchorIndex, clicked); ++i)
        range.insert(m_shown.at(i).id());
    m_scrolledAway = false;
    m_highlight = range;
    m_library.syncSelectionFromGrid(range, anchor);
    viewport()->update();
    reconcilePlayOnSelectSoon();
}

void CollectionGridView::moveSelection(ArrowDir dir)
{
    const int n = int(m_shown.size());
    if (n == 0)
        return;
    const std::optional<QUuid> current = keyboardCurrentID();
    if (m_scrolledAway) {
        m_scrolledAway = false;
        if (current)
            if (const std::optional<int> i = indexOf(*current))
                scrollItemIntoView(*i);
        return;
    }
    const std::optional<int> h = current ? indexOf(*current) : std::nullopt;
    if (!h) {
        selectOnly(0);
        reconcilePlayOnSelectSoon();
        return;
    }
    const std::optional<int> target = GridGeometry::arrowTarget(dir, *h, n, columnCount());
    if (!target)
        return;
    selectOnly(*target);
    reconcilePlayOnSelectSoon();
}

void CollectionGridView::extendSelection(ArrowDir dir)
{
    const int n = int(m_shown.size());
    if (n == 0)
        return;
    m_scrolledAway = false;
    const bool valid = m_extendFixed && m_extendCursor && indexOf(*m_extendFixed) && indexOf(*m_extendCursor)
        && m_library.selectedIDs.get() == m_extendSelected;
    if (!valid) {
        const std::optional<QUuid> current = keyboardCurrentID();
        if (current && indexOf(*current)) {
            m_extendFixed = current;
            m_extendCursor = current;
        } else {
            m_extendFixed.reset();
            m_extendCursor.reset();
            selectOnly(0);
            reconcilePlayOnSelectSoon();
            return;
        }
    }
    const int fixed = *indexOf(*m_extendFixed);
    const int cursor = *indexOf(*m_extendCursor);
    const int moved = GridGeometry::arrowTarget(dir, cursor, n, columnCount()).value_or(cursor);
    m_extendCursor = m_shown.at(moved).id();
    QSet<QUuid> range;
    for (int i = std::min(fixed, moved); i <= std::max(fixed, moved); ++i)
        range.insert(m_shown.at(i).id());
    m_highlight = range;
    scrollItemIntoView(moved);
    m_extendSelected = range;
    m_library.syncSelectionFromGrid(range, m_extendCursor);
    viewport()->update();
    reconcilePlayOnSelectSoon();
}

void CollectionGridView::scrollPage(PageDir dir)
{
    const double target
        = GridGeometry::pageTarget(dir, scrollOffset(), viewport()->height(), m_layout.contentHeight());
    verticalScrollBar()->setValue(int(std::lround(target)));
    m_scrolledAway = true;
}

bool CollectionGridView::slideshowOn() const
{
    return slideshowRunning && slideshowRunning();
}

bool CollectionGridView::runCommand(const QString& action)
{
    if (sendCommand)
        return sendCommand(action);
    if (auto* role = dynamic_cast<CatalogWindowRole*>(window()))
        if (CommandResponder* commands = role->windowCommands(); commands && commands->answers(action)) {
            MenuItemState item;
            item.action = action;
            commands->perform(item);
            return true;
        }
    return false;
}

bool CollectionGridView::handleKey(QKeyEvent* event)
{
    using Kind = GridKeys::Action::Kind;
    const bool hasSelection = !m_library.selectedIDs.get().isEmpty();
    const GridKeys::Action action
        = GridKeys::decide(event->key(), event->modifiers(), event->text(), hasSelection);
    switch (action.kind) {
    case Kind::notConsumed:
        return false;
    case Kind::nothing:
        return true;
    case Kind::tabCycle:
        focusNextPrevChild(!action.backward);
        return true;
    case Kind::extend:
        extendSelection(action.arrow);
        return true;
    case Kind::rename:
        if (!slideshowOn() && m_library.selectedIDs.get().size() == 1)
            beginRename(*m_library.selectedIDs.get().begin());
        return true;
    case Kind::moveToTrash: {
        QPointer<CollectionGridView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->runCommand(QStringLiteral("moveToTrash:"));
        });
        return true;
    }
    case Kind::removeFromCatalog: {
        if (!hasSelection)
            return true;
        QPointer<CollectionGridView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            if (self->removeRequested)
                self->removeRequested();
            else
                self->m_library.removeSelected();
        });
        return true;
    }
    case Kind::page:
        scrollPage(action.page);
        return true;
    case Kind::move:
        moveSelection(action.arrow);
        return true;
    case Kind::rating:
        if (hasSelection && !slideshowOn())
            m_library.setRating(action.digit, m_library.selectedIDs.get());
        return true;
    case Kind::label:
        m_library.setLabel(LabelColors::fromRawValue(action.digit), m_library.selectedIDs.get());
        return true;
    }
    return false;
}

bool CollectionGridView::event(QEvent* event)
{
    // Tab reaches the grid's key handling before focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (handleKey(key)) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void CollectionGridView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        QSet<QUuid> all;
        for (const ImageAsset& asset : m_shown)
            all.insert(asset.id());
        std::optional<QUuid> anchor;
        if (!m_shown.isEmpty())
            anchor = m_shown.first().id();
        m_scrolledAway = false;
        m_highlight = all;
        m_library.syncSelectionFromGrid(all, anchor);
        viewport()->update();
        reconcilePlayOnSelectSoon();
        event->accept();
        return;
    }
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CollectionGridView::openInMedia(int index)
{
    if (index < 0 || index >= m_shown.size())
        return;
    const QUuid id = m_shown.at(index).id();
    if (m_library.missingIDs.get().contains(id)) {
        GridAlerts::presentMissing(
            id, m_library, window(), [this](const QString& a) { return runCommand(a); });
        return;
    }
    if (m_library.changedIDs.get().contains(id)) {
        GridAlerts::presentReplaced(id, m_library, std::nullopt);
        return;
    }
    if (m_library.explainUnusableQuietly(id))
        return;
    m_library.selectSingle(id);
    m_library.viewMode.set(ViewMode::media);
}

void CollectionGridView::reconcilePlayOnSelectSoon()
{
    QPointer<CollectionGridView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !UserDefaults::shared().boolValue(kPlayOnSelectKey))
            return;
        ImageLibrary& lib = self->m_library;
        const QSet<QUuid>& selected = lib.selectedIDs.get();
        if (selected.size() != 1) {
            lib.gridPlayingID.set(std::nullopt);
            return;
        }
        const QUuid id = *selected.begin();
        for (const ImageAsset& asset : lib.assets.get()) {
            if (asset.id() != id)
                continue;
            if (asset.mediaKind() != MediaKind::video)
                lib.gridPlayingID.set(std::nullopt);
            else if (lib.videoCanPlay(id))
                lib.gridPlayingID.set(id);
            return;
        }
        lib.gridPlayingID.set(std::nullopt);
    });
}

void CollectionGridView::handleVideoSingleClick(int index)
{
    if (!UserDefaults::shared().boolValue(kPlayOnSelectKey))
        return;
    if (index < 0 || index >= m_shown.size())
        return;
    const ImageAsset& asset = m_shown.at(index);
    if (asset.mediaKind() == MediaKind::video)
        m_library.toggleGridPlaying(asset.id());
    else
        m_library.gridPlayingID.set(std::nullopt);
}

// ---------------------------------------------------------------- presses

bool CollectionGridView::captionHit(int index, QPoint p) const
{
    if (!m_library.tileDetails.get().contains(TileDetails::fileName))
        return false;
    // The file name is the first line.
    return captionRect(index).contains(p);
}

void CollectionGridView::mousePressEvent(QMouseEvent* event)
{
    m_renameTimer.stop();
    if (m_editingID)
        endRename(true);
    const QPoint pos = event->position().toPoint();
    const std::optional<int> hit = indexAt(pos);
    const std::optional<Press> old = m_lastPress;
    m_lastPress = Press { hit, event->globalPosition().toPoint(), pos, false };
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    m_pressModifiers = mods;
    m_pressWindowPos = event->globalPosition().toPoint();
    m_pressViewportPos = pos;
    if (hit) {
        const QSet<QUuid>& selected = m_highlight;
        const QUuid id = m_shown.at(*hit).id();
        m_pressOnName = captionHit(*hit, pos);
        m_pressWasSole = selected.size() == 1 && selected.contains(id);
        m_pressInMulti = selected.size() >= 2 && selected.contains(id);
    } else {
        m_pressOnName = m_pressWasSole = m_pressInMulti = false;
    }
    if (!hit) {
        // The background: a plain press clears the selection; dragging draws a band.
        m_tracking = Tracking::rubberBand;
        m_rubberBase = mods ? m_highlight : QSet<QUuid>();
        m_rubberBand = QRectF();
        if (!mods)
            syncSelection({}, std::nullopt);
        return;
    }
    if (mods == Qt::NoModifier) {
        m_tracking = Tracking::waiting;
        m_grabbed = *hit;
        return;
    }
    m_tracking = Tracking::none;
    const QUuid id = m_shown.at(*hit).id();
    if (mods == Qt::ShiftModifier) {
        if (shiftClick(*hit))
            return;
        QSet<QUuid> ids = m_highlight;
        ids.insert(id);
        syncSelection(ids, id);
        return;
    }
    if (mods == Qt::ControlModifier) {
        QSet<QUuid> ids = m_highlight;
        if (ids.contains(id))
            ids.remove(id);
        else
            ids.insert(id);
        syncSelection(ids, ids.contains(id) ? std::optional<QUuid>(id) : std::nullopt);
        return;
    }
    // Shift with Ctrl: adds the range from the anchor.
    const std::optional<QUuid> anchor = m_library.anchorID.get();
    if (anchor && indexOf(*anchor)) {
        QSet<QUuid> ids = m_highlight;
        const int a = *indexOf(*anchor);
        for (int i = std::min(a, *hit); i <= std::max(a, *hit); ++i)
            ids.insert(m_shown.at(i).id());
        syncSelection(ids, *anchor);
        reconcilePlayOnSelectSoon();
    }
    Q_UNUSED(old);
}

bool CollectionGridView::outsideWindow(QPoint globalPos) const
{
    const QWidget* top = window();
    if (top) {
        const QRect area = QRect(top->mapToGlobal(QPoint(0, 0)), top->size()).adjusted(-24, -24, 24, 24);
        if (!area.contains(globalPos))
            return true;
    }
    if (const QScreen* screen = top ? top->screen() : nullptr) {
        const QRect s = screen->geometry();
        if (globalPos.x() <= s.left() + 2 || globalPos.x() >= s.right() - 2 || globalPos.y() <= s.top() + 2
            || globalPos.y() >= s.bottom() - 2)
            return true;
    }
    return false;
}

void CollectionGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        if (m_tracking == Tracking::reordering)
            hideBar();
        m_tracking = Tracking::none;
        return;
    }
    if (m_tracking == Tracking::rubberBand) {
        const QPointF start(m_pressViewportPos.x(), m_pressViewportPos.y() + scrollOffset());
        const QPointF now(pos.x(), pos.y() + scrollOffset());
        m_rubberBand = QRectF(start, now).normalized();
        QSet<QUuid> ids = m_rubberBase;
        const auto [from, to] = m_layout.range(m_rubberBand);
        for (int i = from; i < to; ++i)
            if (m_layout.frame(i).intersects(m_rubberBand))
                ids.insert(m_shown.at(i).id());
        if (ids != m_highlight)
            syncSelection(ids, std::nullopt);
        viewport()->update();
        return;
    }
    if (m_tracking == Tracking::waiting) {
        const QPoint d = event->globalPosition().toPoint() - m_pressWindowPos;
        if (std::hypot(d.x(), d.y()) <= 4)
            return;
        m_tracking = Tracking::reordering;
    }
    if (m_tracking != Tracking::reordering)
        return;
    if (outsideWindow(event->globalPosition().toPoint())) {
        hideBar();
        m_tracking = Tracking::none;
        if (m_lastPress)
            m_lastPress->wasDrag = true;
        startDragOut(m_grabbed);
        return;
    }
    placeBar(pos);
}

void CollectionGridView::placeBar(QPoint pos)
{
    if (!viewport()->rect().contains(pos)) {
        hideBar();
        return;
    }
    const QPointF p(pos.x(), pos.y() + scrollOffset());
    const int gap = m_layout.gapIndex(p);
    if (const std::optional<QRectF> rect = m_layout.insertionBar(gap, p))
        showBar(*rect);
    else
        hideBar();
}

void CollectionGridView::showBar(const QRectF& rect)
{
    const QRectF old = m_barRect;
    m_barRect = rect;
    m_barVisible = true;
    viewport()->update(old.translated(0, -scrollOffset()).toAlignedRect().adjusted(-2, -2, 2, 2));
    viewport()->update(rect.translated(0, -scrollOffset()).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (onInsertBar)
        onInsertBar(true);
}

void CollectionGridView::hideBar()
{
    if (!m_barVisible)
        return;
    m_barVisible = false;
    viewport()->update(m_barRect.translated(0, -scrollOffset()).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (onInsertBar)
        onInsertBar(false);
}

void CollectionGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const Tracking tracking = std::exchange(m_tracking, Tracking::none);
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (tracking == Tracking::rubberBand) {
        m_rubberBand = QRectF();
        viewport()->update();
        return;
    }
    if (tracking == Tracking::reordering) {
        hideBar();
        if (m_lastPress)
            m_lastPress->wasDrag = true;
        if (viewport()->rect().contains(pos) && m_grabbed >= 0 && m_grabbed < m_shown.size()) {
            const int gap = m_layout.gapIndex(QPointF(pos.x(), pos.y() + scrollOffset()));
            const QList<QUuid> moved = draggedIDs(m_shown.at(m_grabbed).id());
            if (!moved.isEmpty())
                m_library.moveDisplayedRows(moved, gap);
        }
        return;
    }
    if (tracking == Tracking::waiting)
        finishClick(event);
}

void CollectionGridView::finishClick(const QMouseEvent*)
{
    if (m_grabbed < 0 || m_grabbed >= m_shown.size())
        return;
    const int hit = m_grabbed;
    const QUuid id = m_shown.at(hit).id();
    // A plain click selects the tile alone (narrowing a multiple selection on release).
    if (!(m_highlight.size() == 1 && m_highlight.contains(id))) {
        if (m_pressInMulti) {
            m_scrolledAway = false;
            m_highlight = { id };
            m_library.selectSingle(id);
            viewport()->update();
        } else {
            syncSelection({ id }, id);
        }
    }
    if (m_pressOnName) {
        if (m_pressWasSole) {
            m_renameID = id;
            m_renameTimer.start(QApplication::doubleClickInterval());
        }
    } else {
        m_playClickIndex = hit;
        m_playClickTimer.start(QApplication::doubleClickInterval());
    }
}

void CollectionGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_renameTimer.stop();
    const QPoint pos = event->position().toPoint();
    const std::optional<int> hit = indexAt(pos);
    const std::optional<Press> old = m_lastPress;
    m_lastPress = Press { hit, event->globalPosition().toPoint(), pos, false };
    m_tracking = Tracking::none;
    if (!hit || event->button() != Qt::LeftButton)
        return;
    const QPoint d = event->globalPosition().toPoint() - (old ? old->windowPos : QPoint());
    if (old && old->index == hit && !old->wasDrag && std::hypot(d.x(), d.y()) <= 4) {
        m_playClickTimer.stop();
        openInMedia(*hit);
    }
}

// ---------------------------------------------------------------- drags

QList<ImageAsset> CollectionGridView::draggedAssets(const QUuid& grabbed) const
{
    QList<ImageAsset> result;
    const QSet<QUuid>& selected = m_library.selectedIDs.get();
    if (selected.contains(grabbed)) {
        for (const ImageAsset& asset : m_library.assets.get())
            if (selected.contains(asset.id()))
                result << asset;
        return result;
    }
    if (const std::optional<int> i = indexOf(grabbed))
        result << m_shown.at(*i);
    return result;
}

QList<QUuid> CollectionGridView::draggedIDs(const QUuid& grabbed) const
{
    QList<QUuid> ids;
    for (const ImageAsset& asset : draggedAssets(grabbed))
        ids << asset.id();
    return ids;
}

bool CollectionGridView::isRed(const QUuid& id) const
{
    if (m_library.missingIDs.get().contains(id) || m_library.changedIDs.get().contains(id))
        return true;
    const auto it = m_library.fileNotes.get().constFind(id);
    return it != m_library.fileNotes.get().cend()
        && (it->kind == FileNote::Kind::inTrash || it->kind == FileNote::Kind::offline);
}

bool CollectionGridView::dragHasRedItem(const QUuid& grabbed) const
{
    for (const QUuid& id : draggedIDs(grabbed))
        if (isRed(id))
            return true;
    return false;
}

void CollectionGridView::startDragOut(int grabbed)
{
    if (grabbed < 0 || grabbed >= m_shown.size())
        return;
    const QUuid grabbedID = m_shown.at(grabbed).id();
    const QList<ImageAsset> assets = draggedAssets(grabbedID);
    if (assets.isEmpty())
        return;
    const bool refused = dragHasRedItem(grabbedID);
    QList<QUrl> urls;
    QList<QPair<QUuid, QString>> items;
    if (!refused) {
        for (const ImageAsset& asset : assets) {
            // Files on a drive known not to answer stay behind; the tiles payload keeps them all.
            if (!DriveStatus::shared().isKnownUnreachable(asset.path()))
                urls << QUrl::fromLocalFile(asset.path());
            items << qMakePair(asset.id(), asset.path());
        }
        if (urls.isEmpty())
            return;
    }
    auto* data = new QMimeData;
    if (refused) {
        data->setData(QStringLiteral("application/x-vantorelle-refused-drag"), QByteArray());
    } else {
        data->setUrls(urls);
        if (addTilePayload)
            addTilePayload(*data, items);
    }
    QDrag drag(this);
    drag.setMimeData(data);
    const QString key = pictureKey(assets.first());
    QImage picture = ThumbnailCache::shared().object(key).value_or(QImage());
    if (!picture.isNull()) {
        const QSizeF size = GridGeometry::dragImageSize(picture.size().toSizeF());
        QPixmap pixmap = QPixmap::fromImage(picture.scaled(
            (size * devicePixelRatioF()).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        drag.setPixmap(pixmap);
        drag.setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));
    }
    m_draggingSelf = true;
    const Qt::DropAction result
        = dragStarter ? dragStarter(drag) : drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_draggingSelf = false;
    Q_UNUSED(result);
    if (refused)
        GridAlerts::presentRefusedDrag(
            draggedIDs(grabbedID), m_library, window(), [this](const QString& a) { return runCommand(a); });
}

void CollectionGridView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropOp = Qt::IgnoreAction;
    const QMimeData* data = event->mimeData();
    if (!m_draggingSelf) {
        if (acceptTileDrop && acceptTileDrop(*data, std::nullopt, false)) {
            m_dropOp = event->modifiers().testFlag(Qt::AltModifier) ? Qt::CopyAction : Qt::MoveAction;
        } else if (data->hasUrls()) {
            bool allFiles = true;
            for (const QUrl& url : data->urls())
                allFiles = allFiles && url.isLocalFile();
            if (allFiles && !data->urls().isEmpty())
                m_dropOp = Qt::CopyAction;
        }
    }
    if (onDragActive)
        onDragActive(m_dropOp != Qt::IgnoreAction);
    if (m_dropOp == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(m_dropOp);
    event->accept();
}

void CollectionGridView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dropOp == Qt::IgnoreAction) {
        hideBar();
        event->ignore();
        return;
    }
    const QPointF p(event->position().x(), event->position().y() + scrollOffset());
    if (const std::optional<QRectF> rect = m_layout.insertionBar(m_layout.gapIndex(p), p))
        showBar(*rect);
    else
        hideBar();
    event->setDropAction(m_dropOp);
    event->accept();
}

void CollectionGridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropOp = Qt::IgnoreAction;
    hideBar();
    if (onDragActive)
        onDragActive(false);
    event->accept();
}

void CollectionGridView::dropEvent(QDropEvent* event)
{
    bool taken = false;
    const QMimeData* data = event->mimeData();
    const QPointF p(event->position().x(), event->position().y() + scrollOffset());
    if (!m_draggingSelf && m_dropOp != Qt::IgnoreAction) {
        const int gap = m_layout.gapIndex(p);
        const qsizetype at = m_library.absoluteIndex(gap);
        if (acceptTileDrop && acceptTileDrop(*data, std::nullopt, false)) {
            taken = acceptTileDrop(*data, at, event->modifiers().testFlag(Qt::AltModifier));
        } else if (data->hasUrls()) {
            QStringList paths;
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            if (!paths.isEmpty()) {
                QPointer<ImageLibrary> library(&m_library);
                QTimer::singleShot(0, this, [library, paths, at] {
                    if (library)
                        library->addDropped(paths, at);
                });
                if (window()) {
                    window()->raise();
                    window()->activateWindow();
                }
                taken = true;
            }
        }
    }
    hideBar();
    m_dropOp = Qt::IgnoreAction;
    if (onDragActive)
        onDragActive(false);
    if (taken) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------- menus

void CollectionGridView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint pos = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse)
        pos = viewport()->mapFrom(this, event->pos());
    const std::optional<int> hit = indexAt(pos);
    QMenu* menu = hit ? tileContextMenu(*hit) : backgroundContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* CollectionGridView::tileContextMenu(int index)
{
    if (index < 0 || index >= m_shown.size())
        return nullptr;
    const ImageAsset asset = m_shown.at(index);
    const QUuid id = asset.id();
    if (!m_library.selectedIDs.get().contains(id)) {
        m_scrolledAway = false;
        m_highlight = { id };
        m_library.selectSingle(id);
        viewport()->update();
    }
    ImageLibrary& lib = m_library;
    const bool canLocate
        = (asset.identity() && lib.missingIDs.get().contains(id)) || !lib.locateTargets().isEmpty();
    const bool hasWindow = bool(sendCommand) || dynamic_cast<CatalogWindowRole*>(window());
    const bool slideshow = slideshowOn();
    auto* menu = new QMenu(this);
    if (hasWindow && addOpenWithItems)
        addOpenWithItems(*menu, !slideshow);
    menu->addSeparator();
    QAction* trash = menu->addAction(QStringLiteral("Move to Trash"));
    trash->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    trash->setEnabled(!lib.selectedIDs.get().isEmpty() && !slideshow);
    connect(trash, &QAction::triggered, this, [this] { runCommand(QStringLiteral("moveToTrash:")); });
    menu->addSeparator();
    QAction* rename = menu->addAction(QStringLiteral("Rename\u2026"));
    rename->setShortcut(QKeySequence(Qt::Key_Return));
    rename->setData(id);
    rename->setEnabled(lib.selectedIDs.get() == QSet<QUuid> { id } && !lib.fileUnavailableReason(id));
    connect(rename, &QAction::triggered, this, [this, id] {
        QPointer<CollectionGridView> self(this);
        QTimer::singleShot(0, this, [self, id] {
            if (self)
                self->beginRename(id);
        });
    });
    QAction* copy = menu->addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    bool usable = false;
    const auto check = lib.usableCheck();
    for (const QUuid& selected : lib.selectedIDs.get())
        usable = usable || check(selected);
    copy->setEnabled(hasWindow && usable);
    connect(copy, &QAction::triggered, this, [this] { runCommand(QStringLiteral("copySelectedFiles:")); });
    menu->addSeparator();
    QAction* reveal = menu->addAction(QStringLiteral("Show in File Manager"));
    reveal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    bool revealable = false;
    for (const QUuid& selected : lib.selectedIDs.get()) {
        if (lib.missingIDs.get().contains(selected) || lib.changedIDs.get().contains(selected))
            continue;
        const auto note = lib.fileNotes.get().constFind(selected);
        if (note != lib.fileNotes.get().cend()
            && (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline))
            continue;
        revealable = true;
        break;
    }
    reveal->setEnabled(revealable);
    connect(
        reveal, &QAction::triggered, this, [this] { runCommand(QStringLiteral("revealSelectedInFileManager:")); });
    QAction* locate = menu->addAction(QStringLiteral("Locate Missing\u2026"));
    locate->setEnabled(canLocate);
    connect(locate, &QAction::triggered, this, [this] { runCommand(QStringLiteral("relocateSelected:")); });
    if (hasWindow && addGPSDataItem) {
        menu->addSeparator();
        addGPSDataItem(*menu);
    }
    return menu;
}

QMenu* CollectionGridView::backgroundContextMenu()
{
    ImageLibrary& lib = m_library;
    const bool enabled = !lib.isScanning.get();
    auto* menu = new QMenu(this);
    QMenu* sortBy = menu->addMenu(QStringLiteral("Sort by"));
    const std::optional<SortField> current = lib.sortField.get();
    auto addKey = [&](QMenu* into, const QString& key) {
        QAction* action = into->addAction(ColumnMenuLayout::entryTitle(key));
        action->setCheckable(true);
        action->setChecked(current && SortFields::rawValue(*current) == key);
        action->setEnabled(enabled);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] {
            if (const std::optional<SortField> field = SortFields::fromRawValue(key))
                m_library.setSortField(*field);
        });
    };
    const QList<QStringList> sections = ColumnMenuLayout::sections(ColumnMenuLayout::Kind::sortMenu);
    for (qsizetype s = 0; s < sections.size(); ++s) {
        if (s > 0)
            sortBy->addSeparator();
        for (const QString& key : sections.at(s))
            addKey(sortBy, key);
    }
    const QList<ColumnMenuLayout::Submenu> groups
        = ColumnMenuLayout::submenus(ColumnMenuLayout::Kind::sortMenu);
    if (!groups.isEmpty())
        sortBy->addSeparator();
    for (const ColumnMenuLayout::Submenu& group : groups) {
        QMenu* sub = sortBy->addMenu(group.title);
        for (const QString& key : group.ids)
            addKey(sub, key);
    }
    menu->addSeparator();
    QAction* ascending = menu->addAction(QStringLiteral("Ascending"));
    QAction* descending = menu->addAction(QStringLiteral("Descending"));
    for (QAction* a : { ascending, descending }) {
        a->setCheckable(true);
        a->setEnabled(enabled);
    }
    ascending->setChecked(current && lib.sortAscending.get());
    descending->setChecked(current && !lib.sortAscending.get());
    connect(ascending, &QAction::triggered, this, [this] { m_library.setSortAscending(true); });
    connect(descending, &QAction::triggered, this, [this] { m_library.setSortAscending(false); });
    return menu;
}

// ---------------------------------------------------------------- rename in place

QLineEdit* CollectionGridView::renameEditor() const
{
    return m_editor;
}

void CollectionGridView::beginRename(const QUuid& id)
{
    m_renameTimer.stop();
    if (m_editingID)
        return;
    if (m_library.fileUnavailableReason(id))
        return;
    const std::optional<int> index = indexOf(id);
    if (!index)
        return;
    scrollItemIntoView(*index);
    m_editingID = id;
    m_editingOriginal = fileName(m_shown.at(*index).path());
    m_editCancelled = false;
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setAlignment(Qt::AlignCenter);
        m_editor->setFrame(true);
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::editingFinished, this, [this] {
            if (m_editingID)
                endRename(!m_editCancelled);
        });
    }
    m_editor->setFont(captionFont(m_library.tileTextSize.get()));
    m_editor->setText(m_editingOriginal);
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    const auto [start, length] = GridGeometry::renameSelection(m_editingOriginal);
    m_editor->setSelection(start, length);
    viewport()->update(tileRect(*index));
}

void CollectionGridView::placeEditor()
{
    if (!m_editor || !m_editingID)
        return;
    const std::optional<int> index = indexOf(*m_editingID);
    if (!index)
        return;
    QRect line = captionRect(*index);
    line.setHeight(std::max(line.height(), m_editor->sizeHint().height()));
    // Without text lines the field sits over the picture's bottom.
    if (m_library.tileDetails.get().lines().isEmpty()) {
        const QRectF picture = m_layout.pictureRect(*index).translated(0, -scrollOffset());
        line.moveBottom(int(picture.bottom()) - 4);
    }
    m_editor->setGeometry(line);
}

void CollectionGridView::endRename(bool commit)
{
    const std::optional<QUuid> id = std::exchange(m_editingID, std::nullopt);
    const QString typed = m_editor ? m_editor->text() : QString();
    const bool cancelled = std::exchange(m_editCancelled, false) || !commit;
    m_editingOriginal.clear();
    if (m_editor) {
        m_editor->hide();
        m_editor->clearFocus();
    }
    setFocus(Qt::OtherFocusReason);
    if (id)
        if (const std::optional<int> index = indexOf(*id))
            viewport()->update(tileRect(*index));
    if (cancelled || !id || !indexOf(*id))
        return;
    if (renameRequested)
        renameRequested(*id, typed);
}

bool CollectionGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && m_editingID) {
            m_editCancelled = true;
            m_editor->setText(m_editingOriginal);
            endRename(false);
            return true;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_editingID) {
            endRename(true);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace vt
