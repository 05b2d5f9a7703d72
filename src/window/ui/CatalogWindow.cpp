#include "window/ui/CatalogWindow.h"

#include "app/ShellWords.h"
#include "app/ui/CatalogDocumentController.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "library/ShownChanges.h"
#include "library/ShownPositions.h"
#include "library/StarRating.h"
#include "list/ListRules.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/WindowGeometry.h"
#include "platform/ui/RowRuns.h"
#include "window/ui/AddFlow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileRechecks.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace vt {

namespace {
// Fewer selected items than this are found by their rows.
constexpr qsizetype kFewSelected = 64;
} // namespace

// The library's shown list as rows, read when drawn: a catalog may hold
// hundreds of thousands of items, so only a new list resets the rows, and an
// edit or a selection change costs no more than a redraw.
class CatalogWindow::Rows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // False when the rows and their index stand: ratings or details may have
    // changed, and the view only needs drawing again.
    bool show(Catalog& catalog)
    {
        const ImageLibrary& library = catalog.library();
        const ImageLibrary::Items& shown = library.cachedDisplayedAssets();
        if (m_catalog == &catalog
            && (m_items.isSharedWith(shown)
                || ListRules::sameRows(m_items, shown, ShownChanges::since(library, m_mark, shown)))) {
            ReleaseElsewhere::replace(m_items, shown);
            m_mark = ShownChanges::mark(library, shown);
            return false;
        }
        beginResetModel();
        if (m_catalog != &catalog)
            m_positions.emplace(library);
        m_catalog = &catalog;
        ReleaseElsewhere::replace(m_items, shown);
        m_mark = ShownChanges::mark(library, shown);
        m_positions->listChanged();
        endResetModel();
        return true;
    }

    void clear()
    {
        beginResetModel();
        m_catalog = nullptr;
        m_items.clear();
        m_mark.reset();
        m_positions.reset();
        endResetModel();
    }

    QUuid idAt(int row) const { return m_items.at(row).id(); }
    const ImageLibrary::Items& items() const { return m_items; }
    int rowOf(const QUuid& id) const
    {
        const std::optional<qsizetype> row
            = m_positions ? m_positions->positionOf(m_items, id) : std::nullopt;
        return row ? int(*row) : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_catalog || !index.isValid() || index.row() >= m_items.size())
            return {};
        const ImageAsset& asset = m_items.at(index.row());
        switch (index.column()) {
        case 0:
            return QFileInfo(asset.path()).fileName();
        case 1:
            return asset.effectiveType();
        case 2: {
            return QString(StarRating::stars(m_catalog->library().effectiveRating(asset)), QChar(0x2605));
        }
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case 0:
            return ShellWords::nameColumn();
        case 1:
            return ShellWords::typeColumn();
        case 2:
            return ShellWords::ratingColumn();
        }
        return {};
    }

private:
    // The library goes with its catalog.
    QPointer<Catalog> m_catalog;
    ImageLibrary::Items m_items;
    // The library's items revision when m_items were all of its items.
    std::optional<quint64> m_mark;
    // The rows by id: the library's own index while the rows are all its items.
    std::optional<ShownPositions> m_positions;
};

namespace {

std::optional<QString> askForFolder(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Choose a folder of images"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose Folder"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

CatalogWindow::CatalogWindow(Catalog& catalog, QWidget* parent)
    : DocumentWindow(parent)
    , folderPicker(askForFolder)
    , m_catalog(&catalog)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_placing = new QTimer(this);
    m_placing->setSingleShot(true);
    m_placing->setInterval(kPlacingSettleMs);
    resize(1000, 700);
    m_list = new QTreeView(this);
    m_rows = new Rows(m_list);
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 360);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CatalogWindow::showListMenu);
    setCentralWidget(m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &CatalogWindow::noteListSelection);
    // New rows come without a selection.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { m_shownSelection.reset(); });

    m_status = new QLabel(this);
    // A passing message never holds the window wide.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_count = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_count);
    statusBar()->setSizeGripEnabled(true);

    // Ctrl+. stops the long work of this catalog, an add among it.
    auto* stop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(stop, &QShortcut::activated, this, [this] {
        if (!m_catalog)
            return;
        ImageLibrary& library = m_catalog->library();
        if (library.longJobRunning() || library.addWorkRunning())
            library.stopLongJob(QStringLiteral("Ctrl+. in “") + windowTitle() + QStringLiteral("”"));
    });
    setAcceptDrops(true);

    connect(&catalog, &Catalog::editedTitleChanged, this, &CatalogWindow::refreshTitle);
    ImageLibrary& library = catalog.library();
    // Values are told before they are stored: read them on the next turn.
    m_subscriptions.push_back(library.objectWillChange.add([this] { scheduleRefresh(); }));
    m_controller = new CatalogWindowController(catalog, *this);
    refreshTitle();
    refreshItems();
    refreshStatus();
}

CatalogWindow::~CatalogWindow() = default;

namespace {

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

void CatalogWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_catalog && !localPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CatalogWindow::dropEvent(QDropEvent* event)
{
    const QStringList paths = localPaths(event->mimeData());
    if (!m_catalog || paths.isEmpty())
        return;
    event->acceptProposedAction();
    // A catalog without a title takes the name of a single dropped folder.
    m_catalog->library().addDropped(
        paths, std::nullopt, [](const QStringList& folders, const QStringList& files) {
            return folders.size() == 1 && files.isEmpty()
                ? std::optional<QString>(QFileInfo(folders.first()).fileName())
                : std::nullopt;
        });
}

Catalog* CatalogWindow::catalog() const
{
    return m_catalog.data();
}

QString CatalogWindow::titleFor(const QString& displayName, bool readOnly, bool edited)
{
    QString title = displayName;
    if (readOnly)
        title += ShellWords::readOnlySuffix();
    if (edited)
        title += ShellWords::editedSuffix();
    return title;
}

void CatalogWindow::showStatusMessage(ImageLibrary& library, const QString& text)
{
    library.flashStatus(text, std::nullopt);
}

ImageLibrary* CatalogWindow::catalogLibrary()
{
    return m_catalog ? &m_catalog->library() : nullptr;
}

ImageLibrary* CatalogWindow::mapLibrary()
{
    return catalogLibrary();
}

CatalogPictures* CatalogWindow::mapPictures()
{
    return m_catalog ? &m_catalog->work().pictures() : nullptr;
}

QString CatalogWindow::mapCatalogName() const
{
    return m_catalog ? m_catalog->displayName() : QString();
}

std::optional<QString> CatalogWindow::handleKeyFromMap(const QKeyEvent& event)
{
    return m_controller->handleKeyFromMap(event);
}

void CatalogWindow::endTextEditForMap()
{
    m_controller->endTextEditForMap();
}

void CatalogWindow::detach()
{
    m_subscriptions.clear();
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = nullptr;
    m_showingSelection = true;
    m_rows->clear();
    m_showingSelection = false;
    m_closeApproved = true;
}

QString CatalogWindow::statusText() const
{
    return m_status->text();
}

int CatalogWindow::rowCount() const
{
    return m_rows->rowCount();
}

QString CatalogWindow::rowText(int row, int column) const
{
    return m_rows->index(row, column).data().toString();
}

void CatalogWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeApproved || !m_catalog || !closeRequested) {
        event->accept();
        return;
    }
    // The catalog decides; it closes this window itself once it may.
    event->ignore();
    QPointer<CatalogWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->closeRequested && self->m_catalog)
            self->closeRequested();
    });
}

void CatalogWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    notePlace();
}

void CatalogWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    notePlace();
    if (m_controller)
        m_controller->windowResized();
}

bool CatalogWindow::isBeingPlaced() const
{
    return m_placing->isActive();
}

void CatalogWindow::notePlace()
{
    // A maximised or full-screen frame is not the catalog's to keep. A window
    // filling the free area is: a new catalog opens so.
    if (!m_catalog || !isVisible() || isMaximized() || isFullScreen())
        return;
    const bool placing = isBeingPlaced();
    // The desktop may answer a placing with several moves: each holds it off.
    if (placing)
        m_placing->start();
    m_catalog->noteWindowPlace({ QRectF(frameGeometry()), WindowGeometry::display(screen()) }, !placing);
}

void CatalogWindow::refreshTitle()
{
    if (!m_catalog)
        return;
    setWindowTitle(
        titleFor(m_catalog->displayName(), m_catalog->openReadOnly(), m_catalog->isDocumentEdited()));
    setWindowFilePath(m_catalog->fileURL().value_or(QString()));
}

void CatalogWindow::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refreshItems();
        refreshStatus();
    });
}

void CatalogWindow::refreshItems()
{
    if (!m_catalog)
        return;
    const ImageLibrary& library = m_catalog->library();
    // New rows are no choice of the user's: the library's selection stays.
    m_showingSelection = true;
    // Not told as changed data: the tree then visits every row for its height
    // and children, a pass over the whole list for each change of the items.
    if (!m_rows->show(*m_catalog))
        m_list->viewport()->update();
    m_showingSelection = false;
    showLibrarySelection();
    m_count->setText(ShellWords::itemCount(library.assets->size()));
}

void CatalogWindow::showLibrarySelection()
{
    // Hidden behind the content view, the stand-in list shows no selection:
    // following one of many items would walk its rows at every change.
    if (!m_catalog || m_content)
        return;
    const ImageLibrary::IDSet& wanted = m_catalog->library().selectedIDs.get();
    // An edit of every selected item keeps the selection: no walk of the rows then.
    if (m_shownSelection && *m_shownSelection == wanted)
        return;
    // Runs of adjacent rows, so that selecting everything is one range.
    QItemSelection rows;
    const int count = m_rows->rowCount();
    const int lastColumn = m_rows->columnCount() - 1;
    qsizetype shownWanted = 0;
    if (wanted.size() < kFewSelected) {
        // A few items: their rows are looked up, not every row walked.
        QList<int> found;
        for (const QUuid& id : wanted) {
            const int row = m_rows->rowOf(id);
            if (row >= 0 && row < count)
                found.append(row);
        }
        std::sort(found.begin(), found.end());
        shownWanted = found.size();
        rows = selectionOfRows(*m_rows, found, lastColumn);
    } else if (m_catalog->library().selection.selectsAllOf(m_rows->items())) {
        // Select All: one run of every row, no row looked at.
        shownWanted = count;
        if (count > 0)
            rows.append(QItemSelectionRange(m_rows->index(0, 0), m_rows->index(count - 1, lastColumn)));
    } else {
        int first = -1;
        for (int row = 0; row <= count; ++row) {
            const bool selected = row < count && wanted.contains(m_rows->idAt(row));
            shownWanted += selected ? 1 : 0;
            if (selected && first < 0) {
                first = row;
            } else if (!selected && first >= 0) {
                rows.append(QItemSelectionRange(m_rows->index(first, 0), m_rows->index(row - 1, lastColumn)));
                first = -1;
            }
        }
    }
    // Left alone when it already shows it: selecting anew would end a selection the user is extending.
    if (!listShows(wanted, shownWanted)) {
        m_showingSelection = true;
        m_list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
        m_showingSelection = false;
    }
    m_shownSelection = wanted;
}

bool CatalogWindow::listShows(const QSet<QUuid>& wanted, qsizetype shownWanted) const
{
    // The selected rows as runs without overlaps: their count is known without
    // gathering their items.
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        runs.emplace_back(range.top(), range.bottom());
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    qsizetype rows = 0;
    for (const auto& run : runs) {
        if (!merged.empty() && run.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, run.second);
        } else {
            merged.push_back(run);
        }
    }
    for (const auto& run : merged)
        rows += run.second - run.first + 1;
    if (rows != shownWanted)
        return false;
    // The runs hold every row once: with all of them selected there is no row to look at.
    if (rows == m_rows->rowCount() && m_catalog->library().selection.selectsAllOf(m_rows->items()))
        return true;
    for (const auto& run : merged) {
        for (int row = run.first; row <= run.second; ++row) {
            if (!wanted.contains(m_rows->idAt(row)))
                return false;
        }
    }
    return true;
}

QSet<QUuid> CatalogWindow::selectedInList() const
{
    ImageLibrary::IDSet ids;
    const QItemSelection selection = m_list->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(m_rows->idAt(row));
    return ids;
}

void CatalogWindow::selectItems(const QSet<QUuid>& ids)
{
    if (!m_catalog)
        return;
    m_catalog->library().selectedIDs.set(ImageLibrary::IDSet(ids.cbegin(), ids.cend()));
    refreshItems();
}

void CatalogWindow::noteListSelection()
{
    m_shownSelection.reset();
    if (m_showingSelection || !m_catalog)
        return;
    ImageLibrary::IDSet ids = selectedInList();
    ImageLibrary& library = m_catalog->library();
    if (ids != library.selectedIDs.get())
        library.selectedIDs.set(std::move(ids));
}

void CatalogWindow::chooseFolder()
{
    m_controller->addFlow().chooseFolder();
}

CommandResponder* CatalogWindow::windowCommands()
{
    return m_controller;
}

bool CatalogWindow::stepView(int by)
{
    return m_controller->stepView(by);
}

bool CatalogWindow::canMoveSelection(bool toTop) const
{
    return m_controller->canMoveSelection(toTop);
}

bool CatalogWindow::canRateFromKeys() const
{
    return m_controller->canRateFromKeys();
}

QString CatalogWindow::windowsMenuTitle() const
{
    if (!m_catalog)
        return {};
    return titleFor(m_catalog->displayName(), m_catalog->openReadOnly(), false);
}

void CatalogWindow::setContentView(QWidget* view)
{
    if (!view || view == m_content)
        return;
    QWidget* old = takeCentralWidget();
    if (old == m_list) {
        old->hide();
        old->setParent(this);
        // Hidden, the stand-in list lays out no rows: a tree view keeps a
        // record of every row it shows, 67 bytes each.
        m_list->setModel(nullptr);
    } else {
        delete old;
    }
    m_content = view;
    setCentralWidget(view);
    // The content view has a status bar of its own.
    statusBar()->hide();
}

QWidget* CatalogWindow::contentView() const
{
    return m_content;
}

void CatalogWindow::placeAt(const QRect& frame)
{
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    // The frame is the outer one: the title bar and borders count in its size.
    const QSize decoration = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
    // Never exactly on top of another catalog window: step down and right,
    // narrowing the window where the screen ends.
    const auto taken = [this](const QPoint& at) {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(), [&](QWidget* widget) {
            auto* other = qobject_cast<CatalogWindow*>(widget);
            return other && other != this && other->isVisible()
                && (other->frameGeometry().topLeft() == at || other->m_placedAt == at);
        });
    };
    const QRect target = WindowGeometry::cascadedFrame(frame, area, smallestInside() + decoration, taken);
    m_placedAt = target.topLeft();
    m_wantedFrame = target;
    m_placing->start();
    applyWantedFrame();
}

QSize CatalogWindow::smallestInside() const
{
    return minimumSize().expandedTo(minimumSizeHint());
}

void CatalogWindow::applyWantedFrame()
{
    if (!m_wantedFrame)
        return;
    // The frame is the outer one: the title bar and borders (known once the
    // window manager framed the window) come off the inside.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QPoint offset = isVisible() ? inner.topLeft() - outer.topLeft() : QPoint();
    const QSize decoration = isVisible() ? outer.size() - inner.size() : QSize();
    // The inside cannot shrink below its minimum: the frame moves up and left
    // instead of reaching past the screen's free area.
    if (const QRect area = screen() ? screen()->availableGeometry() : QRect(); area.isValid())
        m_wantedFrame = WindowGeometry::cascadedFrame(
            *m_wantedFrame, area, smallestInside() + decoration, [](const QPoint&) { return false; });
    setGeometry(QRect(m_wantedFrame->topLeft() + offset, m_wantedFrame->size() - decoration));
}

bool CatalogWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        m_placing->start();
    if (event->type() == QEvent::Show && m_wantedFrame) {
        // Once framed, the title bar goes inside the wanted frame.
        QPointer<CatalogWindow> self(this);
        QTimer::singleShot(100, this, [self] {
            if (self) {
                self->m_placing->start();
                self->applyWantedFrame();
                self->m_wantedFrame.reset();
            }
        });
    }
    if (event->type() == QEvent::WindowActivate)
        m_controller->rechecks().windowDidBecomeKey();
    else if (event->type() == QEvent::WindowDeactivate)
        m_controller->rechecks().windowDidResignKey();
    return QMainWindow::event(event);
}

void CatalogWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape
        && !(event->modifiers()
            & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && m_controller->closeFindOnEsc()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool CatalogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The stand-in list takes the label keys as the item views do.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_catalog) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
            ImageLibrary& library = m_catalog->library();
            if (library.selectedIDs->isEmpty())
                return false;
            const int digit = key->key() - Qt::Key_0;
            library.setLabel(
                digit == 0 ? std::nullopt : LabelColors::fromRawValue(digit), library.selectedIDs.get());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CatalogWindow::showListMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addMenu(m_controller->makeGPSDataMenu(&menu));
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

void CatalogWindow::refreshStatus()
{
    if (!m_catalog)
        return;
    m_status->setText(m_catalog->library().transientStatus->value_or(QString()));
}

} // namespace vt
