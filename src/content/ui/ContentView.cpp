/*
 * Builds the content of a catalog window and keeps it in step with the library. A library change
 * starts a zero-delay timer, and refresh() then picks the visible view, sets the highlights and
 * the minimum width, and has WorkArea::place() lay out the work area by hand. Drags run the other
 * way: WorkArea takes the events, hands the drop to handleDrop() and keeps the hover in a flag
 * that refresh() reads. Tab keys reach TabCycle through shortcuts, focusNextPrevChild() and an
 * event filter. build() must create the widgets and the timer before its first refresh(), which
 * uses them unchecked.
 */
#include "content/ui/ContentView.h"

#include "content/CrossWindowTiles.h"
#include "content/WindowFit.h"
#include "content/ui/MediaFilenameBar.h"
#include "content/ui/NamedTextField.h"
#include "content/ui/StatusBarView.h"
#include "content/ui/TabCycle.h"
#include "content/ui/UnembeddedDragNotice.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

namespace {

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The rounded accent highlight over a place that a drop hovers over.
class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent)
        : QWidget(parent)
    {
        // Mouse events pass through to the view beneath, so the highlight can lie on top of it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Alpha of the fill only; the outline keeps the full accent colour. refresh() lowers it to
    // 0.04 on the grid's highlight while the insertion bar is active.
    double opacity = 0.12;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        QPainterPath shape;
        // The 3-wide pen is centred on the path, so an inset of 1.5 puts the outer edge of the
        // outline exactly on the widget's border. With a smaller inset part of the line would be
        // clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
        QColor fill = accent;
        fill.setAlphaF(opacity);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(accent, 3));
        painter.drawPath(shape);
    }
};

// The 8-point handle right of the info pane; dragging it sets the pane's width.
class PaneHandle : public QWidget {
public:
    PaneHandle(QWidget* parent, std::function<void(double x)> dragged)
        : QWidget(parent)
        , m_dragged(std::move(dragged))
    {
        setCursor(Qt::SizeHorCursor);
        setObjectName(QStringLiteral("paneResizeHandle"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::Mid);
        painter.setPen(line);
        painter.drawLine(0, 0, 0, height());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_start = event->position();
        m_dragging = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The start point exists only between press and release, so a move outside a drag changes
        // nothing.
        if (!m_start)
            return;
        // A drag begins once the pointer is 10 away from the press, counting both axes together: 6
        // across and 3 down is 9 and is ignored, 6 and 4 starts it. After that even the smallest
        // move counts, since m_dragging stays set until release.
        if (!m_dragging && (event->position() - *m_start).manhattanLength() < 10)
            return;
        m_dragging = true;
        // The handle moves with the pane while it is dragged, so a position inside the handle
        // means little by itself. Mapped to the parent it is a place in the work area: a handle at
        // 300 with the pointer 12 into it reports 312.
        m_dragged(mapToParent(event->position().toPoint()).x());
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_start.reset();
        m_dragging = false;
    }

private:
    std::function<void(double)> m_dragged;
    std::optional<QPointF> m_start;
    bool m_dragging = false;
};

} // namespace

// The work area: pane part and view part side by side; takes drops.
class WorkArea : public QWidget {
public:
    explicit WorkArea(ContentView& owner)
        : QWidget(&owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("workArea"));
        setAcceptDrops(true);
    }
    void place();

protected:
    // The children of the work area are in no layout, so each change of its size has to place them
    // again.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A refused enter leaves the hover flag alone. Drags that started in this window are
        // turned away here, as are data with neither URLs nor the tile format.
        if (m_owner.m_dragAnchors.isDraggingSelf || !acceptable(event->mimeData())) {
            event->ignore();
            return;
        }
        setHover(true);
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (m_owner.m_dragAnchors.isDraggingSelf) {
            event->ignore();
            return;
        }
        // Tiles from another catalog show the action that the drop will take. Alt is read on each
        // move, so pressing or releasing it during the drag switches between copy and move.
        if (const auto token = CrossWindowTiles::read(event->mimeData());
            token && CrossWindowTiles::isFromOtherCatalog(*token, m_owner.library())) {
            const bool alt = event->modifiers().testFlag(Qt::AltModifier);
            event->setDropAction(alt ? Qt::CopyAction : Qt::MoveAction);
            event->accept();
            return;
        }
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { setHover(false); }
    void dropEvent(QDropEvent* event) override
    {
        // Qt sends no leave event after a drop, so the hover has to end here or the highlight
        // would stay. It goes before handleDrop(), so it is gone even when the drop is refused.
        setHover(false);
        const bool alt = event->modifiers().testFlag(Qt::AltModifier);
        if (m_owner.handleDrop(event->mimeData()->urls(), event->mimeData(), alt))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    static bool acceptable(const QMimeData* data)
    {
        return data && (data->hasUrls() || data->hasFormat(CrossWindowTiles::mimeType()));
    }
    void setHover(bool hover)
    {
        // The highlight is not touched directly: refresh() decides whether it shows, because the
        // grid's own hover takes precedence.
        m_owner.m_paneDropHover = hover;
        m_owner.refresh();
    }
    ContentView& m_owner;
};

// Lays out the work area from left to right: strip or pane with handle, then the view in what
// remains. The pane, the strip and the views may not have been handed in yet, hence the null
// checks; the handle, the empty state and the highlights come from build(). It also shows or hides
// the pane, strip and handle, whereas refresh() does so for the views.
void WorkArea::place()
{
    ContentView& o = m_owner;
    if (!o.m_library)
        return;
    ImageLibrary& library = *o.m_library;
    const int w = width();
    const int h = height();
    int x = 0;
    if (library.infoPaneCollapsed.get()) {
        if (o.m_pane)
            o.m_pane->hide();
        o.m_handle->hide();
        if (o.m_strip) {
            o.m_strip->setGeometry(0, 0, int(ContentLayout::kCollapsedStripRoom), h);
            o.m_strip->show();
        }
        x = int(ContentLayout::kCollapsedStripRoom);
    } else {
        if (o.m_strip)
            o.m_strip->hide();
        const int pane = int(o.paneWidth());
        if (o.m_pane) {
            o.m_pane->setGeometry(0, 0, pane, h);
            o.m_pane->show();
        }
        o.m_handle->setGeometry(pane, 0, int(ContentLayout::kHandleWidth), h);
        o.m_handle->show();
        x = pane + int(ContentLayout::kHandleWidth);
    }
    // The width stops at 0 when the left part takes more than there is. In a work area 1000 wide
    // with a pane of 300 and a handle of 8, the view starts at 308 and is 692 wide.
    const QRect viewRect(x, 0, std::max(0, w - x), h);
    // Hidden views get the rectangle too, so a view already has its place when the mode switches
    // to it.
    for (QWidget* view : { o.m_grid.data(), o.m_list.data(), o.m_mediaColumn, o.m_empty })
        if (view)
            view->setGeometry(viewRect);
    o.m_highlight->setGeometry(rect());
    // The grid's highlight reaches to the left of the view, over the handle or into the strip's
    // room. With the view at 308 and a reach of 8 it starts at 300.
    const int reach = library.infoPaneCollapsed.get() ? 10 : 8;
    o.m_gridHighlight->setGeometry(viewRect.adjusted(-reach, 0, 0, 0));
    // A view handed in later is stacked above the existing children, so the highlights are raised
    // on each pass. Without this the view would cover them.
    o.m_highlight->raise();
    o.m_gridHighlight->raise();
}

ContentView::ContentView(ImageLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
{
    build(CommandRouter::shared());
}

ContentView::ContentView(ImageLibrary& library, CommandRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
{
    build(router);
}

// Nothing is undone by hand: the child widgets and the timer go with their parent, and Qt drops
// the event filter of a destroyed object.
ContentView::~ContentView() = default;

void ContentView::build(CommandRouter& router)
{
    setObjectName(QStringLiteral("contentView"));
    // Has to come before the first refresh(), because the minimum grid width and the pane width
    // are worked out from the scroll bar width stored here.
    noteScrollerStyle();
    setMinimumHeight(int(ContentLayout::kMinimumHeight));
    m_dragAnchors.documentID = m_library->documentID;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new ContentToolbar(*m_library, router, this);
    // Remembers the view to return to; slideshowStopped() uses it up.
    m_toolbar->onSlideshowStarted = [this](ViewMode origin) { m_slideshowOrigin = origin; };
    column->addWidget(m_toolbar);
    column->addWidget(rule(this));
    m_findDivider = rule(this);
    m_findDivider->hide();
    column->addWidget(m_findDivider);
    m_work = new WorkArea(*this);
    column->addWidget(m_work, 1);
    column->addWidget(rule(this));
    m_status = new StatusBarView(*m_library, {}, this);
    column->addWidget(m_status);

    // The handle reports a position and the library keeps the resulting width. The work area's
    // width and the grid's minimum are read at each drag step, so the limits follow the present
    // window size and view mode.
    m_handle = new PaneHandle(m_work, [this](double x) {
        LibraryViewSettings::setInfoPaneWidth(*m_library,
            ContentLayout::draggedPaneWidth(
                x, m_work->width(), minGridWidth(), LibraryViewSettings::legacyScrollerWidth));
    });
    m_empty = new QWidget(m_work);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    m_spinner = new QProgressBar(m_empty);
    // An empty range makes the bar a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setMaximumWidth(120);
    m_spinner->setTextVisible(false);
    emptyColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);

    m_mediaColumn = new QWidget(m_work);
    auto* mediaLayout = new QVBoxLayout(m_mediaColumn);
    mediaLayout->setContentsMargins(0, 0, 0, 0);
    mediaLayout->setSpacing(0);
    m_mediaHolder = new QWidget(m_mediaColumn);
    auto* holderLayout = new QVBoxLayout(m_mediaHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    mediaLayout->addWidget(m_mediaHolder, 1);
    mediaLayout->addWidget(rule(m_mediaColumn));
    m_mediaBar = new MediaFilenameBar(*m_library, m_mediaColumn);
    m_mediaBar->restoreMediaFocus = [this] { restoreMediaFocus(); };
    mediaLayout->addWidget(m_mediaBar);

    m_highlight = new DropHighlight(m_work);
    m_gridHighlight = new DropHighlight(m_work);
    activate = [this] {
        QApplication::setActiveWindow(window());
        window()->raise();
    };

    // Ctrl+Tab moves between the info pane's sections (Alt+Tab is the window manager's).
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) }) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The direction comes from the key sequence itself. Shift+Tab can arrive as Backtab or as
        // Tab with Shift, which is why both are registered.
        const bool backward = keys[0].keyboardModifiers().testFlag(Qt::ShiftModifier);
        connect(shortcut, &QShortcut::activated, this,
            [backward] { TabCycle::moveSection(QApplication::focusWidget(), backward); });
    }

    // The filter sits on the application because key events go to the focused editor, not to this
    // view. eventFilter() therefore sees the keys of every window and has to sort out its own.
    qApp->installEventFilter(this);
    // The info pane's fields inside take Tab through this window's order
    // (focusNextPrevChild below), as its other stops do.
    setProperty("vtWindowTabOrder", true);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &ContentView::refresh);
    m_watch = m_library->objectWillChange.add([this] { scheduleRefresh(); });
    refresh();
}

void ContentView::scheduleRefresh()
{
    // Starting a running timer restarts it, so a burst of changes in one turn of the event loop
    // ends in a single refresh.
    m_refresh->start();
}

// Puts a widget into its slot and deletes the one it replaces; handing in the same widget again
// keeps it, and null empties the slot. Changing the parent hides a widget, so the closing
// refresh() is what brings it back if the present state calls for it.
void ContentView::adopt(QPointer<QWidget>& slot, QWidget* widget, QWidget* parent)
{
    if (slot && slot != widget)
        delete slot.data();
    slot = widget;
    if (widget)
        widget->setParent(parent);
    refresh();
}

// Makes the view a single tab stop of the "item" kind, unless it has a mark of its own or some
// widget at any depth inside it is already such a stop. The second case prevents two item stops in
// one view.
void ContentView::markItemStop(QWidget* view)
{
    if (!view || view->property("vtTabStop").isValid())
        return;
    for (QWidget* inner : view->findChildren<QWidget*>())
        if (inner->property("vtTabStop").toString() == QLatin1String("item"))
            return;
    view->setProperty("vtTabStop", QStringLiteral("item"));
}

void ContentView::setGridView(QWidget* view)
{
    markItemStop(view);
    adopt(m_grid, view, m_work);
}

void ContentView::setListView(QWidget* view)
{
    markItemStop(view);
    adopt(m_list, view, m_work);
}

void ContentView::setMediaView(QWidget* view)
{
    markItemStop(view);
    adopt(m_media, view, m_mediaHolder);
    if (view)
        m_mediaHolder->layout()->addWidget(view);
}

void ContentView::setInfoPane(QWidget* pane)
{
    adopt(m_pane, pane, m_work);
}

void ContentView::setCollapsedStrip(QWidget* strip)
{
    adopt(m_strip, strip, m_work);
}

void ContentView::setFindBar(QWidget* bar)
{
    if (m_findBar && m_findBar != bar)
        delete m_findBar.data();
    m_findBar = bar;
    if (bar) {
        // build() installed this vertical layout, so the cast holds. The bar goes in just above
        // its divider, and the layout makes this view its parent, which is why adopt() is not
        // used.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(column->indexOf(m_findDivider), bar);
    }
    refresh();
}

void ContentView::setGridDropHover(bool hover)
{
    m_gridDropHover = hover;
    refresh();
}

void ContentView::setGridInsertBar(bool active)
{
    m_gridBarActive = active;
    refresh();
}

void ContentView::setRenameFile(std::function<void(ImageLibrary&, const QUuid&, const QString&)> rename)
{
    m_mediaBar->renameFile = std::move(rename);
}

void ContentView::setSlideshow(SlideshowControl control)
{
    m_toolbar->setSlideshow(std::move(control));
}

void ContentView::slideshowStopped(std::optional<QUuid> lastShownID)
{
    if (lastShownID)
        m_library->landSelection(*lastShownID);
    // Taking the origin out also clears it, so a second call leaves the view mode alone. It is
    // empty as well when the slideshow was not started from the toolbar.
    if (const std::optional<ViewMode> origin = std::exchange(m_slideshowOrigin, std::nullopt))
        if (m_library->viewMode.get() != *origin)
            m_library->viewMode.set(*origin);
}

void ContentView::beginMediaRename()
{
    m_mediaBar->beginRename();
}

void ContentView::restoreMediaFocus()
{
    if (m_media)
        m_media->setFocus(Qt::OtherFocusReason);
}

// Tries the sources in order: a drag of this window is refused, tiles of another catalog go to
// CrossWindowTiles, and whatever is left counts as a drop of files. Tiles that performDrop() does
// not take fall through to their file URLs.
bool ContentView::handleDrop(const QList<QUrl>& urls, const QMimeData* data, bool alt)
{
    if (m_dragAnchors.isDraggingSelf)
        return false;
    if (const std::optional<CrossWindowTiles::Token> token = CrossWindowTiles::read(data);
        token && CrossWindowTiles::isFromOtherCatalog(*token, *m_library)) {
        if (CrossWindowTiles::performDrop(
                *token, *m_library, m_dragAnchors.insertIndex(), alt, openCatalogs, unembeddedNotice))
            return true;
        // The source catalog has closed: the drag is a drop of files.
    }
    QStringList paths;
    // Only local files can be added. A drop with nothing but web addresses leaves the list empty
    // and is refused.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return false;
    m_library->addDropped(paths, std::nullopt,
        [](const QStringList& folders, const QStringList& files) -> std::optional<QString> {
            return ContentLayout::dropTitle(folders, files);
        });
    if (activate)
        activate();
    return true;
}

QWidget* ContentView::workArea() const
{
    return m_work;
}

double ContentView::minGridWidth() const
{
    return ContentLayout::minGridWidth(
        m_library->viewMode.get(), m_library->thumbnailSize.get(), LibraryViewSettings::legacyScrollerWidth);
}

double ContentView::rowMinWidth() const
{
    return ContentLayout::rowMinWidth(
        minGridWidth(), m_library->infoPaneCollapsed.get(), LibraryViewSettings::legacyScrollerWidth);
}

double ContentView::paneWidth() const
{
    return ContentLayout::clampedPaneWidth(m_work->width(), m_library->infoPaneWidth.get(), minGridWidth(),
        LibraryViewSettings::legacyScrollerWidth);
}

QWidget* ContentView::currentView() const
{
    // isHidden() tells whether a view was hidden explicitly, so the answer is right even before
    // the window is on screen, when isVisible() would be false for all of them.
    for (QWidget* view : { m_grid.data(), m_list.data(), m_mediaColumn, m_empty })
        if (view && !view->isHidden())
            return view;
    return nullptr;
}

QString ContentView::emptyText() const
{
    // The label keeps its text while hidden, so the visibility decides.
    return m_empty->isHidden() ? QString() : m_emptyText->text();
}

bool ContentView::dropHighlighted() const
{
    return !m_highlight->isHidden() || !m_gridHighlight->isHidden();
}

void ContentView::refresh()
{
    // This run covers whatever was scheduled; a pending timer would only repeat it.
    m_refresh->stop();
    if (!m_library)
        return;
    ImageLibrary& library = *m_library;
    m_toolbar->refresh();
    // Find can be open before a bar was handed in; the divider then stays hidden too.
    const bool findOpen = library.findOpen.get() && m_findBar;
    if (m_findBar)
        m_findBar->setVisible(findOpen);
    m_findDivider->setVisible(findOpen);

    const ContentLayout::EmptyState empty = ContentLayout::emptyState(library);
    const ViewMode mode = library.viewMode.get();
    // The empty state wins over the view mode. The view of the mode is chosen only when there is
    // something to show.
    QWidget* shown = m_empty;
    if (empty == ContentLayout::EmptyState::none) {
        if (mode == ViewMode::thumbnails)
            shown = m_grid;
        else if (mode == ViewMode::list)
            shown = m_list;
        else
            shown = m_mediaColumn;
    }
    m_emptyText->setText(ContentLayout::emptyText(empty, library));
    m_spinner->setVisible(empty == ContentLayout::EmptyState::scanning);
    if (!shown)
        shown = m_empty; // the view of the mode is not there yet
    for (QWidget* view : { m_grid.data(), m_list.data(), m_mediaColumn, m_empty })
        if (view)
            view->setVisible(view == shown);
    if (mode == ViewMode::media)
        m_mediaBar->refresh();

    const bool self = m_dragAnchors.isDraggingSelf;
    auto* pane = static_cast<DropHighlight*>(m_highlight);
    // At most one highlight shows: the grid's hover suppresses the one over the whole work area,
    // and a drag from this window suppresses both.
    pane->setVisible(m_paneDropHover && !m_gridDropHover && !self);
    auto* grid = static_cast<DropHighlight*>(m_gridHighlight);
    grid->opacity = m_gridBarActive ? 0.04 : 0.12;
    grid->setVisible(m_gridDropHover && !self);

    const double row = rowMinWidth();
    // Rounded up, because cutting off the fraction would allow a row narrower than needed: 612.3
    // becomes 613.
    m_work->setMinimumWidth(int(std::ceil(row)));
    // Reported only on a change. The first pass always reports, since an empty optional equals no
    // number.
    if (m_lastRowNeeds != row) {
        m_lastRowNeeds = row;
        WindowFit::noteRowNeeds(library.documentID, row);
    }
    // Comes last and on each refresh: the pane may have collapsed or changed width although the
    // work area kept its size, so no resize event would do it.
    m_work->place();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* editor = nullptr;
    // The focused widget may lie inside the editor, so the search climbs through the parents and
    // stops at this view. A watched object that is not a widget finds no editor and passes
    // through.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            editor = w;
            break;
        }
    // Turns away editors elsewhere, including those in a dialog that has this view as its parent,
    // since isAncestorOf() does not look across windows.
    if (!editor || !isAncestorOf(editor))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const TabKey tab = TabKey::of(key->key(), key->modifiers());
    if (!tab.isMove)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claims the key so that no shortcut takes it first.
        event->accept();
        return true;
    }
    // The key press itself is swallowed here, so the editor inserts no tab character.
    if (tab.section)
        TabCycle::moveSection(editor, tab.backward);
    else
        TabCycle::move(editor, tab.backward);
    return true;
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Children pass their Tab moves up to this view by Qt's default. Returning true ends the
    // climb, so Qt's own focus chain is not used.
    TabCycle::move(QApplication::focusWidget(), !next);
    return true;
}

void ContentView::noteScrollerStyle()
{
    const QStyle* style = QApplication::style();
    const bool overlay = style->styleHint(QStyle::SH_ScrollBar_Transient);
    // Overlay scroll bars take no room, so they count as 0; otherwise the style's thickness is
    // kept, for example 15.
    LibraryViewSettings::legacyScrollerWidth = overlay ? 0 : style->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void ContentView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        // The widths of the layout depend on the scroll bars' style.
        noteScrollerStyle();
        scheduleRefresh();
    }
}

void ContentView::showEvent(QShowEvent* event)
{
    // What changed before the view first shows (the catalog read into the
    // library after its window was made) is drawn in the first frame, not
    // after a frame of the empty catalog.
    if (m_refresh->isActive())
        refresh();
    QWidget::showEvent(event);
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    WindowFit::noteRoot(m_library->documentID, width());
}

} // namespace vt
