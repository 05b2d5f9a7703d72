/*
 * Shows one catalog as a flat list with a title, a status line and an item count, and passes
 * drops, selection and menu commands on to its library. The library announces a change,
 * scheduleRefresh() gathers such calls into one later turn, and refreshItems() and refreshStatus()
 * then read the new values. Selection runs both ways, so m_showingSelection marks when the code
 * itself touches the list and noteListSelection() must not write back. The catalog is held weakly:
 * after detach() the window shows no rows and its commands are disabled. Closing is put to
 * closeRequested unless it is already approved.
 */
#include "app/ui/CatalogWindow.h"

#include "app/ShellWords.h"
#include "app/ui/CatalogDocumentController.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "library/RebuildWords.h"
#include "library/StarRating.h"
#include "platform/WindowGeometry.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShortcut>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vt {

// The library's shown list as rows, read when drawn: a catalog may hold
// hundreds of thousands of items, so only a new list resets the rows, and an
// edit or a selection change costs no more than a redraw.
class CatalogWindow::Rows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void show(Catalog& catalog)
    {
        const ImageLibrary::Items& shown = catalog.library().cachedDisplayedAssets();
        // m_items shares its storage with the library's list, so a write to that list has to
        // detach first. The same storage for the same catalog therefore means the same rows, and a
        // redraw is enough; a reset would also drop the view's selection.
        if (m_catalog == &catalog && m_items.isSharedWith(shown)) {
            // Ratings may have changed.
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(
                    index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::DisplayRole });
            return;
        }
        beginResetModel();
        m_catalog = &catalog;
        m_items = shown;
        // Row numbers belong to one list only, so the lookup is rebuilt inside the reset, together
        // with the items.
        m_rowOf.clear();
        m_rowOf.reserve(m_items.size());
        for (qsizetype row = 0; row < m_items.size(); ++row)
            m_rowOf.insert(m_items.at(row).id(), int(row));
        endResetModel();
    }

    // Drops the items along with the catalog, so that rowCount() is 0 and the view has nothing
    // left to ask data() for.
    void clear()
    {
        beginResetModel();
        m_catalog = nullptr;
        m_items.clear();
        m_rowOf.clear();
        endResetModel();
    }

    // The row must lie within 0 and rowCount() - 1; it is not checked here.
    QUuid idAt(int row) const { return m_items.at(row).id(); }
    int rowOf(const QUuid& id) const { return m_rowOf.value(id, -1); }

    // Zero below any valid parent keeps the list flat: the tree view finds no children under a
    // row.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // m_catalog becomes null by itself when the catalog is destroyed. The rows may still be
        // there then, but they draw empty instead of reaching for a library that is gone.
        if (role != Qt::DisplayRole || !m_catalog || !index.isValid() || index.row() >= m_items.size())
            return {};
        const ImageAsset& asset = m_items.at(index.row());
        switch (index.column()) {
        case 0:
            return QFileInfo(asset.path()).fileName();
        case 1:
            return asset.effectiveType();
        case 2: {
            // One star character for each star: a rating of 3 gives three of them, and 0 gives an
            // empty cell.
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
    // Keeps the listed items alive and unchanged until the next show(), even when the library has
    // moved on to another list in between.
    ImageLibrary::Items m_items;
    QHash<QUuid, int> m_rowOf;
};

CatalogWindow::CatalogWindow(Catalog& catalog, QWidget* parent)
    : QMainWindow(parent)
    , m_catalog(&catalog)
{
    // Closing only hides the window, so pointers to it stay valid until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_list = new QTreeView(this);
    m_rows = new Rows(m_list);
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Lets the view measure one row and use that height for the rest, which matters with very long
    // lists.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 360);
    setCentralWidget(m_list);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &CatalogWindow::noteListSelection);

    m_status = new QLabel(this);
    m_count = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_count);
    statusBar()->setSizeGripEnabled(true);

    // Ctrl+. stops the long work of this catalog, an add among it.
    auto* stop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(stop, &QShortcut::activated, this, [this] {
        // The shortcut outlives the catalog when the window has been detached, hence the check.
        if (m_catalog)
            m_catalog->library().stopLongJob(QStringLiteral("Ctrl+. in “") + windowTitle() + QStringLiteral("”"));
    });
    setAcceptDrops(true);

    connect(&catalog, &Catalog::editedTitleChanged, this, &CatalogWindow::refreshTitle);
    ImageLibrary& library = catalog.library();
    // Values are told before they are stored: read them on the next turn.
    m_subscriptions.push_back(library.objectWillChange.add([this] { scheduleRefresh(); }));
    refreshTitle();
    refreshItems();
    refreshStatus();
}

CatalogWindow::~CatalogWindow() = default;

namespace {

// Paths of the dropped URLs that name local files; others, such as web links, are skipped. An
// empty result means there is nothing to take, and both drag handlers rely on that.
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
    m_catalog->library().addDropped(paths, std::nullopt, [](const QStringList& folders, const QStringList& files) {
        // Called with the one folder /photos/Trip and no files, this gives “Trip”; with a second
        // folder or a loose file it gives no title.
        return folders.size() == 1 && files.isEmpty() ? std::optional<QString>(QFileInfo(folders.first()).fileName())
                                                      : std::nullopt;
    });
}

Catalog* CatalogWindow::catalog() const
{
    return m_catalog.data();
}

// The suffixes are added in a fixed order, so a catalog that is both read-only and edited shows
// the read-only mark first.
QString CatalogWindow::titleFor(const QString& displayName, bool readOnly, bool edited)
{
    QString title = displayName;
    if (readOnly)
        title += ShellWords::readOnlySuffix();
    if (edited)
        title += ShellWords::editedSuffix();
    return title;
}

// Goes through the library and not through a label: the window showing that library picks the text
// up in refreshStatus().
void CatalogWindow::showStatusMessage(ImageLibrary& library, const QString& text)
{
    library.flashStatus(text, std::nullopt);
}

ImageLibrary* CatalogWindow::catalogLibrary()
{
    return m_catalog ? &m_catalog->library() : nullptr;
}

void CatalogWindow::closeApproved()
{
    m_closeApproved = true;
}

// The subscriptions and connections go first, so that no signal of the closing catalog reaches a
// half-detached window. A refresh already queued still runs, but finds no catalog and returns.
// With the close approved, closeEvent() asks nothing more.
void CatalogWindow::detach()
{
    m_subscriptions.clear();
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = nullptr;
    m_showingSelection = true;
    // The rows go while the guard is up, so an emptied list is never taken for the user clearing
    // the selection.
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

// A row or column outside the list gives an invalid index, whose data is empty, so the result is
// an empty string.
QString CatalogWindow::rowText(int row, int column) const
{
    return m_rows->index(row, column).data().toString();
}

void CatalogWindow::closeEvent(QCloseEvent* event)
{
    // Accepted at once when the close is approved, the catalog is gone or no handler is set.
    if (m_closeApproved || !m_catalog || !closeRequested) {
        event->accept();
        return;
    }
    // The catalog decides; it closes this window itself once it may.
    event->ignore();
    QPointer<CatalogWindow> self(this);
    // The question is put on the next turn, after this event has been dealt with, because the
    // answer may close or delete this very window. By then the handler or the catalog may be gone,
    // so both are checked again.
    QTimer::singleShot(0, this, [self] {
        if (self && self->closeRequested && self->m_catalog)
            self->closeRequested(*self);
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
}

void CatalogWindow::notePlace()
{
    // Moves and resizes before the window is shown come from setting it up and are not recorded as
    // its place.
    if (!m_catalog || !isVisible())
        return;
    m_catalog->noteWindowPlace({ QRectF(geometry()), WindowGeometry::display(screen()) }, true);
}

void CatalogWindow::refreshTitle()
{
    if (!m_catalog)
        return;
    setWindowTitle(
        titleFor(m_catalog->displayName(), m_catalog->openReadOnly(), m_catalog->isDocumentEdited()));
    // A catalog that has no file yet clears the path.
    setWindowFilePath(m_catalog->fileURL().value_or(QString()));
}

// However many changes are announced in one turn, a single refresh follows. The flag is lowered
// before the refresh starts, so a change announced during it queues another one and is not lost.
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
    // The rows must be current before showLibrarySelection() runs, since that turns ids into row
    // numbers.
    m_rows->show(*m_catalog);
    m_showingSelection = false;
    showLibrarySelection();
    // Counts everything in the library, so the number can be higher than that of the rows shown.
    m_count->setText(ShellWords::itemCount(library.assets->size()));
}

void CatalogWindow::showLibrarySelection()
{
    if (!m_catalog)
        return;
    const ImageLibrary::IDSet& wanted = m_catalog->library().selectedIDs.get();
    // Runs of adjacent rows, so that selecting everything is one range.
    QItemSelection rows;
    const int count = m_rows->rowCount();
    const int lastColumn = m_rows->columnCount() - 1;
    int first = -1;
    qsizetype shownWanted = 0;
    // Runs one step past the last row so that a run reaching the end is closed too. With five rows
    // and 1, 2 and 4 wanted, row 3 closes the range 1 to 2 and the extra step 5 closes the range 4
    // to 4; shownWanted is then 3.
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
    // Left alone when it already shows it: selecting anew would end a selection the user is extending.
    const ImageLibrary::IDSet shown = selectedInList();
    // Wanted items that are not shown cannot be selected in the list, so the size is compared with
    // shownWanted and not with the whole set. Equal size, with each selected id wanted, means the
    // two selections match.
    if (shown.size() == shownWanted
        && std::all_of(shown.cbegin(), shown.cend(), [&](const QUuid& id) { return wanted.contains(id); }))
        return;
    // Without the guard, noteListSelection() would write the list's selection back and drop the
    // wanted items that are not shown.
    m_showingSelection = true;
    m_list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

// Walks the selected ranges by row, and the set folds a row met twice into one id.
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
    // The library is set first and the list follows from it. Refreshing here, without waiting for
    // the queued turn, means the rows are already selected when this returns.
    m_catalog->library().selectedIDs.set(ImageLibrary::IDSet(ids.cbegin(), ids.cend()));
    refreshItems();
}

// Takes the user's selection over into the library, replacing the whole set, so ids without a row
// in the list drop out of it. An equal set is not stored again, which avoids a needless
// announcement.
void CatalogWindow::noteListSelection()
{
    if (m_showingSelection || !m_catalog)
        return;
    ImageLibrary::IDSet ids = selectedInList();
    ImageLibrary& library = m_catalog->library();
    if (ids != library.selectedIDs.get())
        library.selectedIDs.set(std::move(ids));
}

bool CatalogWindow::canRateFromKeys() const
{
    return m_catalog && m_catalog->isReadyForEdits() && !m_catalog->library().selectedIDs->isEmpty();
}

namespace {

// The action names this window answers, compared as whole strings. A new one has to be added to
// answers(), validateMenuItem() and perform() alike, because the last two treat whatever they
// don't recognise as a rating.
const QString kRate = QStringLiteral("setRatingFromMenu:");
const QString kRebuild = QStringLiteral("rebuildItem:");
const QString kReadChanges = QStringLiteral("readChangesFromFiles:");
const QString kChooseFolder = QStringLiteral("chooseFolder:");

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

// Returns a reference to one shared function, so assigning to it changes the picker for all
// catalog windows.
std::function<std::optional<QString>(QWidget* parent)>& CatalogWindow::folderPicker()
{
    static std::function<std::optional<QString>(QWidget*)> picker = askForFolder;
    return picker;
}

void CatalogWindow::chooseFolder()
{
    if (!m_catalog)
        return;
    const std::optional<QString> folder = folderPicker()(this);
    if (!folder)
        return;
    Catalog* target = m_catalog;
    // Only a new, untouched catalog is filled in place.
    if (!target->isUntouchedUntitled() || target->library().hasChosenFolder) {
        CatalogDocumentController* controller = CatalogDocumentController::shared();
        // Without a controller or a new catalog the chosen folder is dropped and this window's
        // catalog stays as it was.
        target = controller ? controller->openUntitledDocumentAndDisplay(true) : nullptr;
        if (!target)
            return;
    }
    const QString title = QFileInfo(*folder).fileName();
    // The folder's own name becomes the title: /photos/Trip gives “Trip”. The root folder has no
    // name, so its path is used instead.
    target->library().load({ *folder }, {}, title.isEmpty() ? *folder : title);
}

bool CatalogWindow::Commands::answers(const QString& action) const
{
    return action == kRate || action == kRebuild || action == kReadChanges || action == kChooseFolder;
}

// Fills in the item's enabled and checked state and returns the enabled one. Ratings also need a
// catalog that is ready for edits; rebuilding asks only for a selection, and reading changes for
// selected items that another program has changed.
bool CatalogWindow::Commands::validateMenuItem(MenuItemState& item)
{
    if (item.action == kChooseFolder) {
        item.checked = false;
        return item.enabled = m_window.m_catalog != nullptr;
    }
    if (item.action == kRebuild) {
        item.checked = false;
        return item.enabled = m_window.m_catalog && !m_window.m_catalog->library().selectedIDs->isEmpty();
    }
    if (item.action == kReadChanges) {
        item.checked = false;
        return item.enabled
            = m_window.m_catalog && !m_window.m_catalog->library().changedByAppSelection().isEmpty();
    }
    if (!m_window.canRateFromKeys()) {
        item.checked = false;
        return item.enabled = false;
    }
    // Ticked when every selected item has exactly this rating.
    const ImageLibrary& library = m_window.m_catalog->library();
    // Gathers the distinct ratings of the selected items. Two items with 3 stars give {3} and tick
    // the item tagged 3; ratings of 3 and 4 give two entries and tick none.
    QSet<int> ratings;
    for (const ImageAsset& asset : library.assets.get())
        if (library.selectedIDs->contains(asset.id()))
            ratings.insert(StarRating::stars(library.effectiveRating(asset)));
    item.checked = ratings.size() == 1 && *ratings.cbegin() == item.tag;
    return item.enabled = true;
}

void CatalogWindow::Commands::perform(const MenuItemState& item)
{
    // Checked again on a copy, as the selection or catalog may have changed since the menu was
    // last validated. Passing also proves that m_catalog is set, which the code below relies on.
    MenuItemState state = item;
    if (!validateMenuItem(state))
        return;
    if (item.action == kChooseFolder) {
        m_window.chooseFolder();
        return;
    }
    ImageLibrary& library = m_window.m_catalog->library();
    if (item.action == kReadChanges) {
        library.readChanges(library.changedByAppSelection());
        return;
    }
    if (item.action == kRebuild) {
        // Walking the library's items gives the ids in its own order, which a set would not, and
        // leaves out selected ids it no longer holds.
        QList<QUuid> ids;
        for (const ImageAsset& asset : library.assets.get())
            if (library.selectedIDs->contains(asset.id()))
                ids << asset.id();
        // The done callback never runs once the library is gone.
        library.rebuildItems(ids, [&library](ImageLibrary::RebuildResult result) {
            QStringList messages;
            for (const ImageLibrary::RebuildFailure& failure : result.failures)
                messages << failure.message;
            library.flashStatus(
                RebuildWords::summary(result.rebuilt, library.lastRebuildLeftOver, messages), std::nullopt);
        });
        return;
    }
    library.setRating(item.tag, library.selectedIDs.get());
}

void CatalogWindow::refreshStatus()
{
    if (!m_catalog)
        return;
    // No message gives an empty string, which wipes the previous one from the status bar.
    m_status->setText(m_catalog->library().transientStatus->value_or(QString()));
}

} // namespace vt
