#include "grid/ui/CollectionGridView.h"

#include "grid/TileBadges.h"
#include "grid/TileDetailText.h"
#include "grid/ui/GridKeyboard.h"
#include "grid/ui/GridPointer.h"
#include "grid/ui/GridVideoController.h"
#include "grid/ui/TilePainter.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "library/ShownChanges.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/ui/CommandWindow.h"
#include "previews/CatalogPictures.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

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

CollectionGridView::CollectionGridView(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_library(library)
    , m_catalogPictures(pictures)
    , m_positions(library)
    , m_video(new GridVideoController(library, this))
    , m_painter(std::make_unique<TilePainter>(*this, library, *m_video))
    , m_pictures(std::make_unique<TilePictures>(*this, library, pictures))
    , m_selection(std::make_unique<GridSelection>(*this, library))
    , m_rename(std::make_unique<TileRenameEditor>(*this, library))
    , m_dragDrop(std::make_unique<GridDragDrop>(*this, library))
    , m_pointer(std::make_unique<GridPointer>(*this, library, *m_selection, *m_dragDrop, *m_rename))
    , m_menus(std::make_unique<GridContextMenu>(*this, library, *m_selection))
    , m_keyboard(std::make_unique<GridKeyboard>(
          *this, library, *m_selection, [this](bool next) { focusNextPrevChild(next); }))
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

    m_willChange = library.objectWillChange.add([this] { queueUpdate(); });
    m_thumbnailsChanged = library.thumbnailsChanged.add([this] { viewport()->update(); });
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

void CollectionGridView::setSymbols(std::function<QIcon(const QString& name, const QColor& colour)> symbols)
{
    m_painter->setSymbols(std::move(symbols));
    viewport()->update();
}

CollectionGridView::~CollectionGridView()
{
    m_willChange.cancel();
    m_playing.cancel();
    // The rename editor goes first: it must not report to a grid going away.
    m_rename.reset();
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
        // Only the tiles in view are asked about: a check that finds a whole
        // drive gone changes the state of every item.
        const GridSync::FileStates before { m_missing, m_changed, m_notes };
        const GridSync::FileStates after { lib.missingIDs.get(), lib.changedIDs.get(), lib.fileNotes.get() };
        reloadTilesWhere([&](const QUuid& id) {
            ++m_fileStateLooks;
            return GridSync::fileStateDiffers(id, before, after);
        });
        m_missing = lib.missingIDs.get();
        m_changed = lib.changedIDs.get();
        m_notes = lib.fileNotes.get();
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
    if (m_selection->follow(lib.selectedIDs.get()))
        viewport()->update();
    const std::optional<QUuid> current = m_selection->currentID();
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
        m_painter->invalidateText();
    } else if (m_lastTileTextRevision != lib.tileTextRevision) {
        m_lastTileTextRevision = lib.tileTextRevision;
        m_painter->invalidateText();
        viewport()->update();
    }
    if (sizeChanged || lookChanged)
        invalidateItemSize();
    // Reveal.
    if (m_lastRevealRequest != lib.revealRequest.get()) {
        m_lastRevealRequest = lib.revealRequest.get();
        if (const std::optional<int> first = firstSelectedIndex())
            if (!visibleContentRect().contains(m_layout.frame(*first)))
                scrollItemIntoView(*first);
    }
}

void CollectionGridView::applySnapshot()
{
    const QList<ImageAsset>& items = m_library.cachedDisplayedAssets();
    const std::optional<QList<qsizetype>> changedAt = ShownChanges::since(m_library, m_shownMark, items);
    if (!changedAt)
        ++m_tileWalks;
    const GridSync::Result result = GridSync::compare(m_shown, items, m_library.isScanning.get(), changedAt);
    m_lastSyncKind = result.kind;
    ++m_syncCount;
    if (result.kind == GridSync::Kind::sameIDs) {
        ReleaseElsewhere::replace(m_shown, items);
        m_shownMark = ShownChanges::mark(m_library, items);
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
    m_lastReloaded.clear();
    if (m_video->hostID() && !indexOf(*m_video->hostID()))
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
    ReleaseElsewhere::replace(m_shown, items);
    m_shownMark = ShownChanges::mark(m_library, items);
    m_positions.listChanged();
    const auto shown = [this](const QUuid& id) { return indexOf(id).has_value(); };
    m_painter->retain(shown);
    m_pictures->retain(shown);
}

void CollectionGridView::reloadTiles(const std::optional<QSet<QUuid>>& ids)
{
    if (ids && ids->isEmpty())
        return;
    reloadTilesWhere([&ids](const QUuid& id) { return !ids || ids->contains(id); });
}

void CollectionGridView::reloadTilesWhere(const std::function<bool(const QUuid&)>& which)
{
    const auto [from, to] = m_layout.range(visibleContentRect());
    for (int i = from; i < to && i < m_shown.size(); ++i) {
        const QUuid& id = m_shown.at(i).id();
        if (!which(id))
            continue;
        m_painter->invalidateText(id);
        if (m_library.placeholderIDs.contains(id))
            m_pictures->forgetLast(id);
        m_pictures->clearFailure(id);
        viewport()->update(tileRect(i));
    }
}

std::optional<int> CollectionGridView::indexOf(const QUuid& id) const
{
    const std::optional<qsizetype> at = m_positions.positionOf(m_shown, id);
    if (!at || *at >= m_shown.size())
        return std::nullopt;
    return int(*at);
}

// ---------------------------------------------------------------- layout and scrolling

double CollectionGridView::captionLineHeight(TileTextSize size)
{
    return TilePainter::captionLineHeight(size);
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
        m_painter->invalidateText();
        if (anchor && *anchor < m_layout.count) {
            const double maxY = std::max(0.0, m_layout.contentHeight() - viewport()->height());
            const double target = std::min(maxY, std::max(0.0, m_layout.frame(*anchor).top() - delta));
            verticalScrollBar()->setValue(int(std::lround(target)));
            // Then the first selected tile, unless it is wholly in view.
            if (const std::optional<int> first = firstSelectedIndex())
                if (!visibleContentRect().contains(m_layout.frame(*first)))
                    scrollItemIntoView(*first);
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

std::optional<int> CollectionGridView::firstSelectedIndex() const
{
    std::optional<int> first;
    for (const QUuid& id : m_library.selectedIDs.get())
        if (const std::optional<int> i = indexOf(id))
            first = std::min(first.value_or(*i), *i);
    return first;
}

std::optional<int> CollectionGridView::zoomAnchor() const
{
    const QRectF visible = visibleContentRect();
    if (const std::optional<int> first = firstSelectedIndex())
        if (m_layout.frame(*first).intersects(visible))
            return first;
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
    const double lineHeight = m_painter->caption(m_library.tileTextSize.get()).lineHeight;
    const QRectF frame = m_layout.frame(index).translated(0, -scrollOffset());
    return QRectF(frame.left() + 6, picture.bottom() + 2, frame.width() - 12, lineHeight).toAlignedRect();
}

std::optional<int> CollectionGridView::indexAt(QPoint p) const
{
    return m_layout.indexAt(QPointF(p.x(), p.y() + scrollOffset()));
}

double CollectionGridView::displayPixel() const
{
    return backingScale(this) * m_library.thumbnailSize.get();
}

int CollectionGridView::pictureSide() const
{
    return GridGeometry::pictureSide(displayPixel());
}

QString CollectionGridView::pictureKey(const ImageAsset& asset) const
{
    return CatalogPictures::thumbnailCacheKey(asset.path(), pictureSide());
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
    m_painter->invalidateText();
    if (!m_initialScrollDone && m_layout.count > 0 && viewport()->height() > 0) {
        // First layout: the selection shown, the first selected tile in view.
        m_initialScrollDone = true;
        if (const std::optional<int> first = firstSelectedIndex())
            scrollItemIntoView(*first);
    }
    m_rename->place();
}

void CollectionGridView::scrollContentsBy(int, int)
{
    viewport()->update();
    m_rename->place();
    // The playing tile scrolled wholly out of view stops.
    if (const std::optional<QUuid> host = m_video->hostID())
        if (const std::optional<int> i = indexOf(*host))
            if (!tileRect(*i).intersects(viewport()->rect()))
                m_library.gridPlayingID.set(std::nullopt);
}

void CollectionGridView::wheelEvent(QWheelEvent* event)
{
    if (!m_pointer->zoom(event))
        QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------- painting

int CollectionGridView::turnsFor(const ImageAsset& asset) const
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const int stored = ext && ext->orientation() ? int(*ext->orientation()) : 1;
    return Orientation::extraTurns(stored, m_library.effectiveOrientation(asset));
}

void CollectionGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF visible = visibleContentRect();
    const auto [from, to] = m_layout.range(visible);
    m_pictures->beginPaint();
    for (int i = from; i < to && i < m_shown.size(); ++i) {
        const QRect rect = tileRect(i);
        if (rect.intersects(event->rect()))
            paintTile(painter, i, rect);
    }
    // Ahead of scrolling, once the visible tiles have what they need: the tiles
    // half a view above and below.
    if (m_pictures->roomAhead()) {
        const double margin = visible.height() / 2;
        const auto [aheadFrom, aheadTo] = m_layout.range(visible.adjusted(0, -margin, 0, margin));
        for (int i = aheadFrom; i < aheadTo && i < m_shown.size(); ++i)
            if (i < from || i >= to)
                m_pictures->wishAhead(m_shown.at(i));
    }
    if (const std::optional<QRectF> band = m_pointer->band()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.2f);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        painter.drawRect(band->translated(0, -scrollOffset()));
    }
    if (m_dragDrop->barVisible())
        painter.fillRect(
            m_dragDrop->barRect().translated(0, -scrollOffset()), palette().color(QPalette::Highlight));
    painter.end();
    // Tiles that left the view keep no drawing state.
    if (m_painter->tileCount() > 4 * std::max(1, to - from) + 64) {
        const auto inView = [this, from = from, to = to](const QUuid& id) {
            const std::optional<int> index = indexOf(id);
            return index && *index >= from && *index < to;
        };
        m_painter->retain(inView);
        m_pictures->retain(inView);
    }
    m_pictures->request();
}

void CollectionGridView::paintTile(QPainter& painter, int index, const QRect& rect)
{
    const ImageAsset& asset = m_shown.at(index);
    const QUuid& id = asset.id();
    const QImage picture = m_pictures->pictureFor(asset, pictureSide());
    TilePainter::Marks marks;
    marks.selected = m_selection->highlight().contains(id);
    marks.file = TileFileMarks::of(id, m_missing, m_changed, m_notes);
    marks.failed = m_pictures->failed(id);
    marks.editingName = m_rename->editingID() == id;
    marks.turns = turnsFor(asset);
    marks.textRevision = int(m_lastTileTextRevision & 0x7fffffff);
    m_painter->paint(painter, asset, rect, picture, marks);
}

bool CollectionGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && m_pointer->pinch(static_cast<QNativeGestureEvent*>(event)))
        return true;
    if (event->type() == QEvent::ToolTip) {
        if (!showToolTip(static_cast<QHelpEvent*>(event))) {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool CollectionGridView::showToolTip(QHelpEvent* help)
{
    const std::optional<int> i = indexAt(help->pos());
    if (!i)
        return false;
    // Tiles with a file badge answer with their file state over the whole tile.
    const ImageAsset& asset = m_shown.at(*i);
    const QUuid& id = asset.id();
    const TileFileMarks::State file = TileFileMarks::of(id, m_missing, m_changed, m_notes);
    const bool badged = TileFileMarks::badge(file).has_value();
    const QString words = badged ? m_library.fileStateWords(id) : QString();
    if (!words.isEmpty()) {
        QToolTip::showText(help->globalPos(), words, viewport(), tileRect(*i));
        return true;
    }
    // Otherwise each badge tells what it means.
    const QRectF picture = m_layout.pictureRect(*i).translated(0, -scrollOffset());
    const QList<TileBadges::Badge> badges = TileBadges::of(picture, m_painter->badgeFacts(asset, file));
    if (const std::optional<TileBadges::Badge> badge = TileBadges::at(badges, help->pos());
        badge && !TileBadges::tip(badge->kind).isEmpty()) {
        QToolTip::showText(
            help->globalPos(), TileBadges::tip(badge->kind), viewport(), badge->rect.toAlignedRect());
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
    return false;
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
    if (TileFileMarks::savesInCatalogOnly(
            asset.fileExtension(), m_library.cantShowIDs.get().contains(asset.id())))
        spoken += QStringLiteral(", changes saved in the catalog only");
    return spoken;
}

// ---------------------------------------------------------------- keys and window commands

bool CollectionGridView::slideshowOn() const
{
    return slideshowRunning && slideshowRunning();
}

bool CollectionGridView::sendWindowCommand(const QString& action)
{
    return CommandWindow::send(window(), action);
}

bool CollectionGridView::event(QEvent* event)
{
    // Tab reaches the grid's key handling before focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_keyboard->handle(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CollectionGridView::keyPressEvent(QKeyEvent* event)
{
    if (m_keyboard->handle(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---------------------------------------------------------------- pointer, drags and menus

void CollectionGridView::mousePressEvent(QMouseEvent* event)
{
    if (!m_pointer->press(event))
        QAbstractScrollArea::mousePressEvent(event);
}

void CollectionGridView::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer->move(event);
}

void CollectionGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pointer->release(event))
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void CollectionGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pointer->doubleClick(event);
}

void CollectionGridView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragDrop->enter(event);
}

void CollectionGridView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dragDrop->moveOver(event);
}

void CollectionGridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragDrop->leave(event);
}

void CollectionGridView::dropEvent(QDropEvent* event)
{
    m_dragDrop->drop(event);
}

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

} // namespace vt
