#include "app/ui/CatalogWindow.h"

#include "app/ShellWords.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "library/StarRating.h"
#include "platform/WindowGeometry.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace vt {

CatalogWindow::CatalogWindow(Catalog& catalog, QWidget* parent)
    : QMainWindow(parent)
    , m_catalog(&catalog)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        { ShellWords::nameColumn(), ShellWords::typeColumn(), ShellWords::ratingColumn() });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 360);
    setCentralWidget(m_list);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CatalogWindow::noteListSelection);

    m_status = new QLabel(this);
    m_count = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_count);
    statusBar()->setSizeGripEnabled(true);

    connect(&catalog, &Catalog::editedTitleChanged, this, &CatalogWindow::refreshTitle);
    ImageLibrary& library = catalog.library();
    // Values are told before they are stored: read them on the next turn.
    m_subscriptions.push_back(library.objectWillChange.add([this] { scheduleRefresh(); }));
    refreshTitle();
    refreshItems();
    refreshStatus();
}

CatalogWindow::~CatalogWindow() = default;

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

void CatalogWindow::closeApproved()
{
    m_closeApproved = true;
}

void CatalogWindow::detach()
{
    m_subscriptions.clear();
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = nullptr;
    m_closeApproved = true;
}

QString CatalogWindow::statusText() const
{
    return m_status->text();
}

int CatalogWindow::rowCount() const
{
    return m_list->topLevelItemCount();
}

QString CatalogWindow::rowText(int row, int column) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->text(column) : QString();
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
    const ImageLibrary::Items& shown = m_catalog->library().cachedDisplayedAssets();
    m_list->setUpdatesEnabled(false);
    // Rebuilding the rows is no choice of the user's: keep the library's selection.
    m_fillingList = true;
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(shown.size());
    const ImageLibrary& library = m_catalog->library();
    for (const ImageAsset& asset : shown) {
        const int stars = StarRating::stars(library.effectiveRating(asset));
        auto* row = new QTreeWidgetItem(
            { QFileInfo(asset.path()).fileName(), asset.effectiveType(), QString(stars, QChar(0x2605)) });
        row->setData(0, Qt::UserRole, asset.id());
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    const ImageLibrary::IDSet selected = library.selectedIDs.get();
    for (QTreeWidgetItem* row : rows)
        if (selected.contains(row->data(0, Qt::UserRole).toUuid()))
            row->setSelected(true);
    m_fillingList = false;
    m_list->setUpdatesEnabled(true);
    const qsizetype total = m_catalog->library().assets->size();
    m_count->setText(ShellWords::itemCount(total));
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
    if (m_fillingList || !m_catalog)
        return;
    ImageLibrary::IDSet ids;
    for (const QTreeWidgetItem* row : m_list->selectedItems())
        ids.insert(row->data(0, Qt::UserRole).toUuid());
    if (ids != m_catalog->library().selectedIDs.get())
        m_catalog->library().selectedIDs.set(ids);
}

bool CatalogWindow::canRateFromKeys() const
{
    return m_catalog && m_catalog->isReadyForEdits() && !m_catalog->library().selectedIDs->isEmpty();
}

bool CatalogWindow::Commands::answers(const QString& action) const
{
    return action == QLatin1String("setRatingFromMenu:");
}

bool CatalogWindow::Commands::validateMenuItem(MenuItemState& item)
{
    if (!m_window.canRateFromKeys()) {
        item.checked = false;
        return item.enabled = false;
    }
    // Ticked when every selected item has exactly this rating.
    const ImageLibrary& library = m_window.m_catalog->library();
    QSet<int> ratings;
    for (const ImageAsset& asset : library.assets.get())
        if (library.selectedIDs->contains(asset.id()))
            ratings.insert(StarRating::stars(library.effectiveRating(asset)));
    item.checked = ratings.size() == 1 && *ratings.cbegin() == item.tag;
    return item.enabled = true;
}

void CatalogWindow::Commands::perform(const MenuItemState& item)
{
    if (!m_window.canRateFromKeys())
        return;
    ImageLibrary& library = m_window.m_catalog->library();
    library.setRating(item.tag, library.selectedIDs.get());
}

void CatalogWindow::refreshStatus()
{
    if (!m_catalog)
        return;
    m_status->setText(m_catalog->library().transientStatus->value_or(QString()));
}

} // namespace vt
