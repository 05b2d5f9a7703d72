/*
 * Shows the library's items as a table and keeps the table and the library in step both ways.
 * Library changes are gathered into one update on the next event-loop turn, which settles list
 * size and columns, then picks the cheapest way to bring the rows up to date, then fits row
 * heights, sort arrow and selection. User actions on the header or rows are written back to the
 * library. Flags such as m_applyingUpdate, m_syncingSelection and m_reconcilingColumns are raised
 * while the code itself moves things, so that the signals this causes are not taken for the user's
 * doing. Editing and dragging are passed to helpers.
 */
#include "list/ui/ListView.h"

#include "capture/UnitsPrefs.h"
#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "library/LibraryViewSettings.h"
#include "library/ShownChanges.h"
#include "library/SortField.h"
#include "list/ColumnMenuLayout.h"
#include "list/ListRules.h"
#include "list/MetaColumns.h"
#include "list/ui/ColumnMenus.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListCellDelegate.h"
#include "list/ui/ListCellEditing.h"
#include "list/ui/ListDragDrop.h"
#include "list/ui/ListTableModel.h"
#include "platform/NotificationCenter.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/ui/RowRuns.h"
#include "previews/CatalogPictures.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace vt {
namespace {

// The sort field a column's header sorts by; none for the columns that never sort.
std::optional<SortField> headerSortField(const QString& columnID)
{
    const auto& defs = MetaColumns::byID();
    const auto def = defs.constFind(columnID);
    if (def == defs.constEnd() || def->neverSorts)
        return std::nullopt;
    // A column may sort through another field: its sortRouteID is used where it has one, otherwise
    // its own id is tried as the field's raw value.
    return SortFields::fromRawValue(def->sortRouteID.value_or(columnID));
}

// Rows resized one by one while the header draws and tells the table would
// each lay every row out again: the table is told once, after all of them, when
// `resize` changed a row.
template <typename Resize> void resizingRows(KeyTableView& table, Resize&& resize)
{
    // Both earlier states are saved and put back, so a call made while signals or updates are
    // already off leaves them off. With signals blocked the table hears nothing of the new
    // heights, which is why rowHeightsChanged has to stand in for them.
    QHeaderView& header = *table.verticalHeader();
    const bool updates = header.updatesEnabled();
    const bool blocked = header.blockSignals(true);
    header.setUpdatesEnabled(false);
    const bool changed = resize();
    header.setUpdatesEnabled(updates);
    header.blockSignals(blocked);
    if (changed)
        table.rowHeightsChanged();
}

// Adds up range heights instead of visiting rows: rows 2 to 4 and row 7 give 3 + 1 = 4. This
// relies on each range covering whole rows, which the SelectRows behaviour gives.
qsizetype selectedRowCount(const QItemSelectionModel& selection)
{
    qsizetype rows = 0;
    for (const QItemSelectionRange& range : selection.selection())
        rows += range.height();
    return rows;
}

// The lowest row of the table's selection; none when nothing is selected.
std::optional<int> firstSelectedRow(const QItemSelectionModel& selection)
{
    // The ranges come in no promised order, so every top is compared.
    std::optional<int> first;
    for (const QItemSelectionRange& range : selection.selection()) {
        if (!first || range.top() < *first)
            first = range.top();
    }
    return first;
}

} // namespace

// The table, model and delegate are made first, because the menu, the connections, the editing
// helper and the first update all reach through them. The size callback given to m_heights may run
// only once the library and table are in use; it copes with a null m_table.
ListView::ListView(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_heights(library, [this](const ImageAsset& item) { return decodedPictureSize(item); })
    , m_dragDrop(std::make_unique<ListDragDrop>(*this, library))
{
    m_table = new KeyTableView(*this, this);
    m_model = new ListTableModel(library, pictures, this);
    m_delegate = new ListCellDelegate(library, this);
    // The hook is read at each call, so it may be set after construction; until then an empty icon
    // is given.
    m_delegate->symbol = [this](const QString& name, const QColor& colour) {
        return hooks.symbol ? hooks.symbol(name, colour) : QIcon();
    };
    m_table->setObjectName(QStringLiteral("ListTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view never opens an editor by itself; editing starts through m_editing.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Fixed stops the user from dragging row heights, while resizeSection from code still works.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDefaultDropAction(Qt::MoveAction);
    m_table->setDropIndicatorShown(false);
    m_table->setContextMenuPolicy(Qt::DefaultContextMenu);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setFocusProxy(m_table);

    buildColumnMenu();
    connect(header, &QHeaderView::customContextMenuRequested, this,
        [this, header](const QPoint& at) { m_columnMenu->popup(header->mapToGlobal(at)); });
    connect(header, &QHeaderView::sectionClicked, this, &ListView::headerClicked);
    connect(header, &QHeaderView::sectionMoved, this, &ListView::sectionMoved);
    connect(header, &QHeaderView::sectionResized, this, &ListView::sectionResized);
    // This must come after setModel, which gives the table a new selection model; a connection
    // made earlier would listen to the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ListView::tableSelectionChanged);
    // A model reset empties the selection model without selectionChanged, so the remembered
    // selection has to be dropped here, or syncSelection would think the table still shows it.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_shownSelection.reset(); });
    // Rows coming into view get their heights before they are drawn.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitShownRows(); });
    m_table->viewport()->installEventFilter(this);

    m_editing = std::make_unique<ListCellEditing>(*this, library, *m_delegate);

    // Values are told before they are stored: the table follows on the next turn.
    m_subscriptions.push_back(library.objectWillChange.add([this] { scheduleUpdate(); }));
    m_subscriptions.push_back(library.thumbnailsChanged.add([this] {
        m_model->picturesChanged();
        // Only the pictures may differ: their column is drawn again, not the texts.
        m_table->viewport()->update(QRect(
            m_table->columnViewportPosition(0), 0, m_table->columnWidth(0), m_table->viewport()->height()));
    }));
    // Time-zone data or GPS trust changed: the texts are worked out anew as drawn.
    connect(&library, &ImageLibrary::outsideDataChanged, m_table->viewport(), qOverload<>(&QWidget::update));
    // Cells shown in display units follow a change of the units settings.
    NotificationCenter::shared().observe(
        UnitsPrefs::kChanged, this, [this](const auto&) { m_table->viewport()->update(); });
    // The first update runs at once rather than being scheduled, so the table has its columns and
    // rows when the constructor returns.
    update();
}

ListView::~ListView()
{
    // The table goes first, while this object's members still live: closing an
    // open editor reports back here.
    m_subscriptions.clear();
    // The raised flags make the section and selection handlers return early should one still be
    // reached during the teardown.
    m_reconcilingColumns = true;
    m_syncingSelection = true;
    disconnect(m_table->horizontalHeader(), nullptr, this, nullptr);
    disconnect(m_table->selectionModel(), nullptr, this, nullptr);
    disconnect(m_table->verticalScrollBar(), nullptr, this, nullptr);
    m_table->viewport()->removeEventFilter(this);
    disconnect(m_delegate, nullptr, this, nullptr);
    // The delegate outlives the table here, as it is a child of this view, so its callbacks are
    // cleared before the table closes an editor.
    m_delegate->committed = nullptr;
    m_delegate->filterTyping = nullptr;
    delete m_table;
    // eventFilter and decodedPictureSize test for this null.
    m_table = nullptr;
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    // A taller viewport brings more rows into view, and those need their heights too. The event is
    // only watched: the base class's answer is returned.
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitShownRows();
    return QWidget::eventFilter(watched, event);
}

void ListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the taskbar leaves the rows where they were.
    if (event->spontaneous())
        return;
    // Each time the view is shown anew, the next update that has rows scrolls to the selection
    // again.
    m_didInitialSelectionScroll = false;
    scheduleUpdate();
}

// Many changes in one turn lead to a single update: the first starts the timer and the others find
// the flag set.
void ListView::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the update, so that a change made while it runs schedules another one
        // instead of being lost.
        m_updateScheduled = false;
        update();
    });
}

std::optional<int> ListView::rowOf(const QUuid& id) const
{
    return m_model->rowOf(id);
}

// Gives the logical column, which stays the same when the user drags headers about; the place on
// screen may differ.
std::optional<int> ListView::columnOf(const QString& columnID) const
{
    const qsizetype column = m_model->columns().indexOf(columnID);
    return column < 0 ? std::nullopt : std::optional<int>(int(column));
}

// Takes the contents along with their revisions, so that changedRanks can later compare this
// snapshot with a newer one and name the items that differ.
ListRules::FileStateInputs ListView::currentFileState() const
{
    return { m_library.changedIDs.get(), m_library.missingIDs.get(), m_library.fileNotes.get(),
        m_library.changedIDs.revision(), m_library.missingIDs.revision(), m_library.fileNotes.revision() };
}

// Orientation edits are left out because they need more than a redraw; editsSame and recordEdits
// handle their revision separately.
std::array<quint64, 5> ListView::editRevisions() const
{
    return { m_library.editedRatings.revision(), m_library.editedCaptions.revision(),
        m_library.editedTextFields.revision(), m_library.editedListFields.revision(),
        m_library.editedLocationShown.revision() };
}

bool ListView::editsSame() const
{
    return editRevisions() == m_lastEditRevisions
        && m_library.editedOrientations.revision() == m_lastOrientationsRevision;
}

// Marks the present edits as seen, so the caller must redraw or reset the rows as well. Turned
// pictures also lose their cached images and shapes, since a quarter turn swaps width and height
// and so may change the row's height.
void ListView::recordEdits()
{
    m_lastEditRevisions = editRevisions();
    if (m_library.editedOrientations.revision() != m_lastOrientationsRevision) {
        m_lastOrientationsRevision = m_library.editedOrientations.revision();
        m_model->forgetPictures();
        m_heights.forgetShapes();
    }
}

// Chooses between four cases: same rows with changed items, different or reordered rows, changed
// file state only, and changed edits only. With none of them the rows stand, and only the steps
// after the branches run. Whichever case applies, it records what it has dealt with, so that the
// next update does not repeat the work.
void ListView::update()
{
    m_applyingUpdate = true;
    const QList<ImageAsset>& shown = m_library.cachedDisplayedAssets();
    applyListSize();
    // Comes before the revisions are compared: when the columns change it resets the rows itself
    // and records the revisions, and the comparison below then finds nothing left to reset.
    reconcileColumns();

    const quint64 revision = m_library.assetsRevision();
    const int filterRevision = m_library.filterRevision.get();
    // One number stands for three counters. As long as counters only rise, a change in one cannot
    // be cancelled out by another.
    const quint64 fileState
        = m_library.missingIDs.revision() + m_library.changedIDs.revision() + m_library.fileNotes.revision();
    const bool revisionsDiffer = revision != m_lastRevision || filterRevision != m_lastFilterRevision;
    // Which items changed, when the library knows: only those are read.
    const std::optional<QList<qsizetype>> changedAt
        = revisionsDiffer ? ShownChanges::since(m_library, m_lastRowsMark, shown) : std::nullopt;
    // Without a list of changed places, lists of equal length have to be compared by going through
    // the rows, and this counts such walks.
    if (revisionsDiffer && !changedAt && m_model->rowCount() == shown.size())
        ++m_rowWalks;
    if (revisionsDiffer && m_model->rowCount() == shown.size()
        && ListRules::sameRows(m_lastRows, shown, changedAt)) {
        // The same rows: redraw only the items that changed.
        m_lastRevision = revision;
        // From here to the replacement of m_lastRows the order matters: changedRows and
        // forgetChangedShapes compare the old rows with the new ones, so the old ones must still
        // be there.
        m_lastFilterRevision = filterRevision;
        // Where the library told the changed places, the rows are known too:
        // looking each item up again cost a slice of a million items a miss
        // of the cache per row.
        QList<int> rows;
        QSet<QUuid> ids = ListRules::changedRows(m_lastRows, shown, changedAt, changedAt ? &rows : nullptr);
        m_heights.forgetChangedShapes(m_lastRows, shown, ids, changedAt);
        ReleaseElsewhere::replace(m_lastRows, shown);
        m_lastRowsMark = ShownChanges::mark(m_library, shown);
        // The view is not told of this, so the reload calls below have to name every row that
        // needs drawing.
        m_model->takeRows(shown);
        bool manyRanks = false;
        if (m_lastFileState != fileState) {
            m_lastFileState = fileState;
            ListRules::FileStateInputs now = currentFileState();
            const std::optional<QSet<QUuid>> ranked
                = ListRules::changedRanks(m_lastFileStateInputs, now, shown.size(), &m_rankVisits);
            // No set from changedRanks is taken to mean that the changed items cannot be listed,
            // so all rows are reloaded.
            manyRanks = !ranked;
            if (ranked) {
                QSet<QUuid> more;
                // Only items not already counted are looked up, so no row enters the list twice:
                // with ids A and B and ranked B and C, just C's row is added.
                for (const QUuid& id : *ranked)
                    if (!ids.contains(id))
                        more.insert(id);
                if (changedAt && !more.isEmpty()) {
                    rows.append(m_model->rowsOf(more));
                    // reloadRowsAt expects its rows in order, and the added ones were put at the
                    // end.
                    std::sort(rows.begin(), rows.end());
                }
                ids.unite(more);
            }
            m_lastFileStateInputs = std::move(now);
        }
        // Many rows changed: told at once, not row by row.
        if (manyRanks || ListRules::manyRows(ids.size(), shown.size()))
            m_model->reloadAllRows();
        else if (changedAt)
            m_model->reloadRowsAt(rows);
        else
            m_model->reloadRows(ids);
        if (!editsSame()) {
            // An edit came with the change: every row is drawn again.
            recordEdits();
            m_model->redrawAllRows();
        }
    } else if (revisionsDiffer) {
        m_lastRevision = revision;
        m_lastFilterRevision = filterRevision;
        // The file state is recorded here too, since new rows are drawn with it anyway; otherwise
        // the next update would reload them again.
        m_lastFileState = fileState;
        m_lastFileStateInputs = currentFileState();
        ReleaseElsewhere::replace(m_lastRows, shown);
        m_lastRowsMark = ShownChanges::mark(m_library, shown);
        recordEdits();
        // Resetting or moving rows changes the table's selection, and that must not be written to
        // the library as the user's choice.
        m_syncingSelection = true;
        const std::optional<ImageLibrary::Reordering>& reordering = m_library.lastReordering();
        // The recorded reordering is used only if it leads from the very list the model holds to
        // the very list now shown. isSharedWith compares the lists' storage, not their items, so
        // this costs the same for any number of rows.
        if (reordering && reordering->to.isSharedWith(shown)
            && reordering->from.isSharedWith(m_model->rows())) {
            // Only the order changed: the rows are laid out again, not reset.
            // The heights the header keeps go back to square, so that it holds
            // no row through the move. A few selected rows move with their
            // items; many are selected again below, by one walk.
            squareAllRows();
            // With 64 selected rows the selection moves along with the items; with 65 it is
            // cleared. Dropping m_shownSelection then makes syncSelection below select the rows
            // afresh instead of returning early.
            if (selectedRowCount(*m_table->selectionModel()) > ListTableModel::kRowsToldOneByOne) {
                m_table->selectionModel()->clearSelection();
                m_shownSelection.reset();
            }
            m_model->reorderRows(shown);
        } else {
            m_model->resetRows(shown);
        }
        m_syncingSelection = false;
    } else if (m_lastFileState != fileState) {
        m_lastFileState = fileState;
        ListRules::FileStateInputs now = currentFileState();
        const std::optional<QSet<QUuid>> ranked
            = ListRules::changedRanks(m_lastFileStateInputs, now, shown.size(), &m_rankVisits);
        if (!ranked)
            m_model->reloadAllRows();
        else
            m_model->reloadRows(*ranked);
        // The old snapshot is replaced only after changedRanks has compared the two.
        m_lastFileStateInputs = std::move(now);
    } else if (!editsSame()) {
        // An edit shows in many cells: every row is drawn again (the rows stay).
        recordEdits();
        m_model->redrawAllRows();
    }
    m_table->viewport()->update();
    // Needs the final rows and columns, and must come before the scrolling below, since a change
    // of height moves every row beneath it.
    fitShownRows();
    if (std::exchange(m_keepSelectionAfterHeights, false))
        keepFirstSelectedRowVisible();

    syncSortIndicator();
    // Comes before the scrolling steps so that keepFirstSelectedRowVisible can read the first row
    // from the table's selection without a look-up.
    syncSelection();
    if (m_library.revealRequest.get() != m_lastRevealRequest) {
        m_lastRevealRequest = m_library.revealRequest.get();
        keepFirstSelectedRowVisible();
    }
    // Waits for rows: an update of an empty list leaves the flag down, so the first one with items
    // does the scroll.
    if (!m_didInitialSelectionScroll && m_model->rowCount() > 0) {
        m_didInitialSelectionScroll = true;
        keepFirstSelectedRowVisible();
    }
    takeFocusIfNeeded();
    m_applyingUpdate = false;
}

void ListView::applyListSize()
{
    const ListSize size = m_library.listSize.get();
    if (m_lastListSize == size)
        return;
    // On the first call there is no earlier size, so there are no old pictures to forget and no
    // scroll position to keep.
    const bool changed = m_lastListSize.has_value();
    m_lastListSize = size;
    squareAllRows();
    if (m_model->columnCount() > 0) {
        // Keeps the handlers from storing this width as a column layout made by the user.
        m_reconcilingColumns = true;
        m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        m_table->setColumnWidth(0, int(ListRules::thumbColumnWidth(size)));
        m_reconcilingColumns = false;
    }
    if (changed) {
        m_model->forgetPictures();
        m_table->viewport()->update();
        // The scroll is left to update, after fitShownRows: at this point the rows are still
        // square and their places would be wrong.
        m_keepSelectionAfterHeights = true;
    }
}

double ListView::systemFontSize()
{
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize
    // would return -1.
    return QFontInfo(QApplication::font()).pixelSize();
}

std::optional<QSize> ListView::decodedPictureSize(const ImageAsset& item) const
{
    // The picture is asked for at the table's own pixel ratio, or at 2.0 while there is no table.
    // When none comes back, no size is reported and the heights must do without it.
    const double scale = m_table ? m_table->devicePixelRatioF() : 2.0;
    const auto picture = CatalogPictures::warmThumbnail(item.path(), m_library.thumbnailSize.get(), scale);
    if (!picture)
        return std::nullopt;
    return picture->size();
}

void ListView::squareAllRows()
{
    const int square = ListRowHeights::squareRowHeight(m_library.listSize.get(), systemFontSize());
    // Sets every row of the header, without a signal or a layout each.
    resizingRows(*m_table, [&] {
        m_table->verticalHeader()->setDefaultSectionSize(square);
        return true;
    });
}

// A nested call only asks for another pass, so the work never recurses. The loop makes at most
// eight passes, which ends it even if heights and scroll position keep disturbing each other.
void ListView::fitShownRows()
{
    // Laying the rows out again scrolls and resizes the table, which asks again.
    if (std::exchange(m_fittingRows, true)) {
        m_fitAgain = true;
        return;
    }
    int rounds = 0;
    do {
        m_fitAgain = false;
        if (fitRowsInView())
            m_table->rowHeightsChanged();
    } while (m_fitAgain && ++rounds < 8);
    m_fittingRows = false;
}

bool ListView::fitRowsInView()
{
    const int count = m_model->rowCount();
    QHeaderView& header = *m_table->verticalHeader();
    // While the header does not yet have as many sections as the model has rows, its positions
    // cannot be matched to items, so nothing is resized.
    if (count == 0 || header.count() != count)
        return false;
    const ListSize size = m_library.listSize.get();
    const double fontSize = systemFontSize();
    // rowAt gives -1 when no row lies at the top edge; the walk then starts at row 0.
    const int first = std::max(0, m_table->rowAt(0));
    const int bottom = m_table->viewport()->height();
    bool changed = false;
    resizingRows(*m_table, [&] {
        // From the top row down, each at the height it gets, until the view is full.
        int y = header.sectionViewportPosition(first);
        // Rows below the view keep the height they have. With the first row at -10, rows 40 high
        // and a bottom of 100, rows start at -10, 30 and 70; the next would start at 110, so three
        // are fitted.
        for (int row = first; row < count && y < bottom; ++row) {
            changed |= setRowHeight(row, size, fontSize);
            y += header.sectionSize(row);
        }
        // Returning false keeps resizingRows from telling the table, because fitShownRows does so
        // once for the pass.
        return false;
    });
    return changed;
}

// Returns true only if the height really changed. This is what lets fitShownRows come to rest: a
// pass that changes nothing causes no new layout.
bool ListView::setRowHeight(int row, ListSize size, double fontSize)
{
    QHeaderView* header = m_table->verticalHeader();
    const ImageAsset* item = m_model->itemAt(row);
    if (!item || row >= header->count())
        return false;
    const int height = m_heights.rowHeight(*item, size, fontSize);
    if (header->sectionSize(row) == height)
        return false;
    header->resizeSection(row, height);
    return true;
}

void ListView::reconcileColumns()
{
    const QList<ListColumnSpec>& specs = m_library.listColumns.get();
    // m_columnsApplied tells a first run from one where an empty list of columns has already been
    // applied.
    if (m_columnsApplied && specs == m_lastAppliedColumns)
        return;
    m_reconcilingColumns = true;
    QStringList ids;
    QList<double> widths;
    for (const ListColumnSpec& spec : specs) {
        // Ids without a definition are skipped in the table, yet m_lastAppliedColumns keeps the
        // full list, so the comparison above still matches next time.
        if (!MetaColumns::byID().contains(spec.id))
            continue;
        ids.append(spec.id);
        widths.append(spec.width);
    }
    m_syncingSelection = true;
    m_model->setColumns(ids);
    m_syncingSelection = false;
    QHeaderView* header = m_table->horizontalHeader();
    // A rebuilt layout starts from its stored order.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Places to the left are already settled. With the order 0, 2, 3, 1, place 1 fetches
        // section 1 from place 3, which gives 0, 1, 2, 3.
        if (logical != visual)
            header->moveSection(header->visualIndex(visual), visual);
    }
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    m_table->setColumnWidth(0, int(ListRules::thumbColumnWidth(m_library.listSize.get())));
    // Logical column 0 is the thumbnail, so stored columns start at 1. Widths lose their fraction
    // and are at least 40: 120.7 becomes 120, and 25 becomes 40.
    for (int i = 0; i < ids.size(); ++i)
        m_table->setColumnWidth(i + 1, std::max(40, int(widths[i])));
    header->setMinimumSectionSize(0);
    m_lastAppliedColumns = specs;
    m_columnsApplied = true;
    m_reconcilingColumns = false;
    // The rows were reset with the columns.
    ReleaseElsewhere::replace(m_lastRows, m_library.cachedDisplayedAssets());
    m_lastRowsMark = ShownChanges::mark(m_library, m_lastRows);
    m_model->resetRows(m_lastRows);
    // Recorded so that an update under way does not reset the same rows a second time.
    m_lastRevision = m_library.assetsRevision();
    m_lastFilterRevision = m_library.filterRevision.get();
    recordEdits();
    // The reset left the table with nothing selected, so the library's selection is put back.
    syncSelection();
}

void ListView::captureColumnLayout()
{
    const QHeaderView* header = m_table->horizontalHeader();
    QList<ListColumnSpec> specs;
    // Goes by place on screen, so the stored order is the one the user sees; widths are still read
    // by logical index.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString id = m_model->columns().value(logical);
        if (id == ListTableModel::thumbID || id.isEmpty())
            continue;
        specs.append(ListColumnSpec { id, double(header->sectionSize(logical)) });
    }
    // Noted before the library is told, so that the update this causes finds the columns already
    // applied and does not rebuild them under the user's hand.
    m_lastAppliedColumns = specs;
    if (specs != m_library.listColumns.get())
        m_library.listColumns.set(specs);
}

void ListView::sectionMoved(int, int oldVisual, int newVisual)
{
    if (m_reconcilingColumns)
        return;
    if (oldVisual == 0 || newVisual == 0) {
        // The thumbnail column stays first.
        m_reconcilingColumns = true;
        // Swapping the two places undoes the move: a drag from 0 to 3 is answered by a move from 3
        // to 0. moveSection signals again, hence the flag around it.
        m_table->horizontalHeader()->moveSection(newVisual, oldVisual);
        m_reconcilingColumns = false;
        return;
    }
    captureColumnLayout();
}

void ListView::sectionResized(int logical, int, int)
{
    // The thumbnail's width follows from the list size and is never stored.
    if (m_reconcilingColumns || logical == 0)
        return;
    captureColumnLayout();
}

void ListView::buildColumnMenu()
{
    m_columnMenu = new QMenu(this);
    auto tick = [this](QMenu& menu) {
        QSet<QString> visible;
        for (const ListColumnSpec& spec : m_library.listColumns.get())
            visible.insert(spec.id);
        for (QAction* action : menu.actions()) {
            // Entries without a string as data, such as separators, stand for no column and are
            // left alone.
            if (action->data().typeId() == QMetaType::QString)
                action->setChecked(visible.contains(action->data().toString()));
        }
    };
    ColumnMenus::populate(
        *m_columnMenu, ColumnMenuLayout::Kind::columnMenu,
        [this](const QString& title, const QString& id, QMenu& into) {
            auto* action = new QAction(title, &into);
            action->setCheckable(true);
            action->setData(id);
            connect(action, &QAction::triggered, this,
                [this, id] { LibraryViewSettings::toggleColumn(m_library, id); });
            return action;
        },
        tick);
    // The ticks are worked out at each opening, as the columns may have changed since the last
    // one.
    connect(m_columnMenu, &QMenu::aboutToShow, this, [this, tick] { tick(*m_columnMenu); });
}

void ListView::syncSortIndicator()
{
    m_syncingSortIndicator = true;
    QHeaderView* header = m_table->horizontalHeader();
    const auto field = m_library.sortField.get();
    int shown = -1;
    if (field) {
        const QString raw = SortFields::rawValue(*field);
        for (int logical = 0; logical < m_model->columns().size(); ++logical) {
            // Several columns can lead to the same field; the one with the lowest logical index
            // gets the arrow. If no shown column sorts by it, -1 leaves the header without one.
            if (headerSortField(m_model->columns()[logical]) == field) {
                shown = logical;
                break;
            }
        }
        Q_UNUSED(raw);
    }
    const Qt::SortOrder order = m_library.sortAscending.get() ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (header->sortIndicatorSection() != shown || header->sortIndicatorOrder() != order)
        header->setSortIndicator(shown, order);
    m_syncingSortIndicator = false;
}

void ListView::headerClicked(int logical)
{
    if (m_syncingSortIndicator)
        return;
    const auto field = headerSortField(m_model->columns().value(logical));
    if (!field || m_library.isScanning.get()) {
        // A column that never sorts, or an add scanning: the header shows the sort as it is.
        syncSortIndicator();
        return;
    }
    // A click on the column already sorted by turns the order round; a different field starts
    // ascending.
    const bool ascending = m_library.sortField.get() == field ? !m_library.sortAscending.get() : true;
    m_library.setSort(*field, ascending);
    syncSortIndicator();
}

// Brings the library's selection to the table, trying the cheap answers first: the remembered set,
// then a check of what the table has selected, and only then a new selection.
void ListView::syncSelection()
{
    const ImageLibrary::IDSet& wanted = m_library.selectedIDs.get();
    // An edit of every selected item keeps the selection: no walk of the rows then.
    if (m_shownSelection && *m_shownSelection == wanted)
        return;
    QList<int> rows;
    if (!wanted.isEmpty()) {
        const QList<ImageAsset>& shown = m_model->rows();
        // With everything selected the rows are simply 0 to n - 1, with no look-up per item.
        if (m_library.selection.selectsAllOf(shown)) {
            rows.resize(shown.size());
            std::iota(rows.begin(), rows.end(), 0);
        } else {
            rows = m_model->rowsOf(wanted);
        }
    }
    // Left alone when the table shows it already.
    QItemSelectionModel* selection = m_table->selectionModel();
    const QItemSelection current = selection->selection();
    qsizetype currentCount = 0;
    bool same = true;
    for (const QItemSelectionRange& range : current) {
        // A range that does not span all columns, as may be left after the columns changed, cannot
        // count as whole rows.
        if (range.left() != 0 || range.right() != m_model->columnCount() - 1)
            same = false;
        currentCount += range.height();
    }
    // Equal counts and every wanted row selected together prove the two sets equal; a count alone
    // would take rows 1 and 2 for rows 1 and 3.
    if (same && currentCount == rows.size()) {
        for (const int row : rows) {
            if (!selection->isRowSelected(row, {})) {
                same = false;
                break;
            }
        }
        if (same) {
            m_shownSelection = wanted;
            return;
        }
    }
    const QItemSelection ranges = selectionOfRows(*m_model, rows, std::max(0, m_model->columnCount() - 1));
    m_syncingSelection = true;
    selection->select(ranges, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
    // Must follow the select call, whose signal reaches tableSelectionChanged and clears
    // m_shownSelection.
    m_shownSelection = wanted;
}

void ListView::tableSelectionChanged()
{
    // Cleared before the flags are tested, because the remembered set is out of date whoever made
    // the change.
    m_shownSelection.reset();
    if (m_syncingSelection || m_applyingUpdate)
        return;
    selectRowsInLibrary();
}

void ListView::selectRowsInLibrary()
{
    m_library.userInteractedSinceLoad.set(true);
    ImageLibrary::IDSet ids;
    int highest = -1;
    const QList<ImageAsset>& shown = m_model->rows();
    for (const QItemSelectionRange& range : m_table->selectionModel()->selection()) {
        // The second bound keeps a range that reaches past the model's rows from reading beyond
        // the list.
        for (int row = range.top(); row <= range.bottom() && row < shown.size(); ++row) {
            ids.insert(shown[row].id());
            highest = std::max(highest, row);
        }
    }
    // Set only when different, so that a selection the library already has does not set off
    // another round of updates.
    if (ids != m_library.selectedIDs.get())
        m_library.selectedIDs.set(std::move(ids));
    // The anchor becomes the selected row furthest down the list: with rows 2, 5 and 9 selected it
    // is the item of row 9.
    if (highest >= 0 && highest < shown.size() && m_library.anchorID.get() != shown[highest].id())
        m_library.anchorID.set(shown[highest].id());
}

void ListView::keepFirstSelectedRowVisible()
{
    const ImageLibrary::IDSet& selected = m_library.selectedIDs.get();
    if (selected.isEmpty())
        return;
    // The table's own selection, while it shows the library's, needs no look-up.
    const std::optional<int> first = m_shownSelection && *m_shownSelection == selected
        ? firstSelectedRow(*m_table->selectionModel())
        : m_model->firstRowOf(selected);
    if (!first)
        return;
    const QModelIndex row = m_model->index(*first, 0);
    m_table->scrollTo(row, QAbstractItemView::EnsureVisible);
    // The rows scrolled into view took their own heights, which may have
    // moved the row: then once more.
    const int top = m_table->rowViewportPosition(*first);
    // Checks both edges, so a row cut off at the top or the bottom is scrolled to again.
    if (top < 0 || top + m_table->rowHeight(*first) > m_table->viewport()->height())
        m_table->scrollTo(row, QAbstractItemView::EnsureVisible);
}

void ListView::takeFocusIfNeeded()
{
    // The focus is taken a turn later, by which time the table may be gone; the QPointer is null
    // then.
    QPointer<KeyTableView> table(m_table);
    QTimer::singleShot(0, this, [table] {
        if (!table || !table->window() || !table->isVisible())
            return;
        QWidget* focus = QApplication::focusWidget();
        // An open cell editor is a child of the table, and taking the focus from it would disturb
        // the edit.
        if (focus && (focus == table || table->isAncestorOf(focus)))
            return;
        // Someone typing elsewhere keeps the keyboard.
        if (qobject_cast<QLineEdit*>(focus) || (focus && focus->inherits("QTextEdit"))
            || (focus && focus->inherits("QPlainTextEdit")))
            return;
        // Focus in another window, such as a dialog, is not pulled over to this one.
        if (focus && focus->window() != table->window())
            return;
        table->setFocus(Qt::OtherFocusReason);
    });
}

// ---- In-place editing

void ListView::beginEdit(const QUuid& id, const QString& columnID)
{
    m_editing->begin(id, columnID);
}

bool ListView::isEditing() const
{
    return m_editing->isEditing();
}

QLineEdit* ListView::editor() const
{
    return m_editing->editor();
}

void ListView::scheduleClickEdit(const QUuid& id, const QString& columnID)
{
    m_editing->scheduleClickEdit(id, columnID);
}

void ListView::cancelClickEdit()
{
    m_editing->cancelClickEdit();
}

void ListView::rowDoubleClicked(int row)
{
    // The first click of the pair may have scheduled an in-place edit, which must not open now.
    cancelClickEdit();
    const ImageAsset* item = m_model->itemAt(row);
    if (!item)
        return;
    const QUuid id = item->id();
    m_library.selectSingle(id);
    // Missing is tested before replaced, so an item in both sets gets only the first alert. Either
    // case ends here, even with no hook set, and the item is selected but the view mode stays.
    if (m_library.missingIDs->contains(id)) {
        if (hooks.missingFileAlert)
            hooks.missingFileAlert(id);
        return;
    }
    if (m_library.changedIDs->contains(id)) {
        if (hooks.replacedFileAlert)
            hooks.replacedFileAlert(id);
        return;
    }
    if (m_library.explainUnusableQuietly(id))
        return;
    m_library.viewMode.set(ViewMode::media);
}

// ---- Drags and drops

void ListView::startRowDrag(const QList<int>& rows)
{
    // As with editing, the view only passes these calls on; the rules for drags and drops are kept
    // in m_dragDrop.
    m_dragDrop->start(rows);
}

QMimeData* ListView::beginRowDrag(const QList<int>& rows)
{
    return m_dragDrop->begin(rows);
}

void ListView::endRowDrag(Qt::DropAction done)
{
    m_dragDrop->end(done);
}

bool ListView::refusedDrag() const
{
    return m_dragDrop->refused();
}

bool ListView::canDrop(const QMimeData& data, QObject* source) const
{
    return m_dragDrop->canDrop(data, source);
}

bool ListView::drop(const QMimeData& data, QObject* source, int row, bool copy)
{
    return m_dragDrop->drop(data, source, row, copy);
}

std::optional<QList<QUuid>> ListView::draggedIDs() const
{
    return m_dragDrop->draggedIDs();
}

} // namespace vt
