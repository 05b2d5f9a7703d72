/*
 * Lists files in a top-level window, one table for each pane, and shows chosen ones in the file
 * manager. show builds, registers and places a window; showSkipped prepares its content and, given
 * a library, a checkbox tied to it, then goes through show. Tables and panes run in parallel,
 * table i showing pane i with its rows in the same order, and the double-click and button handlers
 * depend on that to turn an item back into a path. Both end in reveal.
 */
#include "window/ui/FileListWindow.h"

#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "window/WindowWords.h"
#include "window/ui/WindowAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

// Names and types are cut in the middle, folders at their start, so that
// what tells rows apart stays in view.
class CellElision : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 2 is Folder, matching the header labels set in the constructor; reordering the
        // columns there means changing this number.
        option->textElideMode = index.column() == 2 ? Qt::ElideLeft : Qt::ElideMiddle;
    }
};

} // namespace

QList<FileListWindow*>& FileListWindow::open()
{
    static QList<FileListWindow*> windows;
    return windows;
}

FileListWindow::FileListWindow(
    const QString& title, const QString& message, const QList<Row>& rows, std::optional<Toggle> toggle)
    : QWidget(nullptr, Qt::Window)
    , m_panes(FileListContent::panes(rows))
    , m_toggle(std::move(toggle))
{
    // Closing deletes the window, so a pointer returned by show is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    const bool several = m_panes.size() > 1;
    resize(640, several ? 520 : 380);
    setMinimumSize(420, several ? 340 : 220);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* text = new QLabel(message, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    for (const FileListContent::Pane& pane : m_panes) {
        if (pane.heading) {
            auto* heading = new QLabel(*pane.heading, this);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            layout->addSpacing(8);
            layout->addWidget(heading);
        } else {
            layout->addSpacing(4);
        }
        auto* table = new QTreeWidget(this);
        table->setRootIsDecorated(false);
        table->setAlternatingRowColors(true);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Sorting stays off because an item's index in the table is used as the index of its row
        // in the pane.
        table->setSortingEnabled(false);
        table->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Folder") });
        table->setColumnWidth(0, 200);
        table->setColumnWidth(1, 150);
        table->setColumnWidth(2, 240);
        table->setItemDelegate(new CellElision(table));
        table->header()->setStretchLastSection(true);
        table->header()->setMinimumSectionSize(60);
        table->setMinimumHeight(80);
        if (pane.heading)
            table->setAccessibleName(*pane.heading);
        for (const Row& row : pane.rows) {
            // The row's url is read as a path: /a/b/c.jpg gives the name c.jpg and the folder
            // /a/b.
            const QFileInfo info(row.url);
            auto* item = new QTreeWidgetItem(table, { info.fileName(), row.type, info.path() });
            for (int column = 0; column < 3; ++column)
                item->setToolTip(column, FileListContent::revealTip);
        }
        connect(table, &QTreeWidget::itemSelectionChanged, this, [this, table] { selectionChanged(table); });
        connect(table, &QTreeWidget::itemDoubleClicked, this, [this, table](QTreeWidgetItem* item) {
            const int index = table->indexOfTopLevelItem(item);
            const QList<Row>& paneRows = m_panes.at(m_tables.indexOf(table)).rows;
            if (index >= 0 && index < paneRows.size())
                reveal({ paneRows.at(index).url });
        });
        layout->addWidget(table, 1);
        m_tables << table;
    }
    if (m_toggle) {
        m_toggleBox = new QCheckBox(m_toggle->title, this);
        m_toggleBox->setChecked(m_toggle->isOn ? m_toggle->isOn() : false);
        // clicked fires for the user's clicks but not for setChecked, so an update arriving
        // through changes is not sent back to set.
        connect(m_toggleBox, &QCheckBox::clicked, this, [this](bool on) {
            if (m_toggle && m_toggle->set)
                m_toggle->set(on);
        });
        if (m_toggle->changes) {
            QPointer<QCheckBox> box(m_toggleBox);
            m_toggleWatch = m_toggle->changes([box](bool on) {
                if (box)
                    box->setChecked(on);
            });
        }
        layout->addSpacing(10);
        layout->addWidget(m_toggleBox);
    }
    auto* buttons = new QHBoxLayout;
    m_showButton = new QPushButton(QStringLiteral("Show in File Manager"), this);
    m_showButton->setEnabled(false);
    m_showButton->setAutoDefault(false);
    connect(m_showButton, &QPushButton::clicked, this, &FileListWindow::showSelected);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(m_showButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    if (!m_tables.isEmpty())
        m_tables.first()->setFocus();
}

FileListWindow::~FileListWindow()
{
    open().removeAll(this);
}

void FileListWindow::closeEvent(QCloseEvent* event)
{
    // WA_DeleteOnClose deletes the window later, from the event loop, so the entry is taken out
    // here to keep a closed window off the list meanwhile. The destructor covers a window deleted
    // without a close; after a close its removeAll finds nothing.
    open().removeAll(this);
    QWidget::closeEvent(event);
}

FileListWindow* FileListWindow::show(
    const QString& title, const QString& message, const QList<Row>& rows, std::optional<Toggle> toggle)
{
    if (rows.isEmpty())
        return nullptr;
    auto* window = new FileListWindow(title, message, rows, std::move(toggle));
    open() << window;
    // The active window is asked for before the new one is shown and could become active itself.
    // With a centre of (700, 450), a 640 by 380 window moves to (380, 260); with neither an active
    // window nor a screen, area stays invalid and no position is set.
    QRect area;
    if (QWidget* key = QApplication::activeWindow())
        area = key->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center().x() - window->width() / 2, area.center().y() - window->height() / 2);
    // The class's own show hides the inherited one, hence the qualified name.
    window->QWidget::show();
    window->raise();
    return window;
}

FileListWindow* FileListWindow::showSkipped(const QList<MediaFormats::Skipped>& files,
    const QList<MediaFormats::Skipped>& leftOut, const std::optional<QString>& catalog, ImageLibrary* library)
{
    if (files.isEmpty() && leftOut.isEmpty())
        return nullptr;
    std::optional<Toggle> toggle;
    if (library) {
        QPointer<ImageLibrary> weak(library);
        // The box states the opposite of the stored flag: on means skippedAlertOff is false, so
        // each direction negates it. The library is held weakly because the window can outlast it;
        // isOn then returns true and set does nothing.
        toggle = Toggle { FileListContent::showAlertToggleTitle,
            [weak] { return !weak || !weak->skippedAlertOff.get(); },
            [weak](bool on) {
                if (weak)
                    weak->skippedAlertOff.set(!on);
            },
            [weak](std::function<void(bool)> show) {
                if (!weak)
                    return Subscription();
                // Values are told before they are stored: they come with the call.
                return weak->skippedAlertOff.subscribe(
                    [show](const bool& off) { show(!off); }, Published<bool>::Start::skipCurrentValue);
            } };
    }
    const FileListContent::Listing listing = FileListContent::skippedContent(files, leftOut, catalog);
    return show(listing.title, listing.message, listing.rows, std::move(toggle));
}

void FileListWindow::selectionChanged(QTreeWidget* changed)
{
    // clearSelection makes the other table emit its own change and re-enter this method. That
    // table's selection is empty by then, so the inner call clears nothing and the new selection
    // survives.
    if (!changed->selectedItems().isEmpty()) {
        for (QTreeWidget* table : m_tables)
            if (table != changed && !table->selectedItems().isEmpty())
                table->clearSelection();
    }
    bool any = false;
    for (QTreeWidget* table : m_tables)
        any = any || !table->selectedItems().isEmpty();
    m_showButton->setEnabled(any);
}

void FileListWindow::showSelected()
{
    QStringList paths;
    for (int pane = 0; pane < m_tables.size(); ++pane) {
        QList<int> indexes;
        for (QTreeWidgetItem* item : m_tables[pane]->selectedItems())
            indexes << m_tables[pane]->indexOfTopLevelItem(item);
        // selectedItems promises no row order; picks of rows 4 and 1 are sorted so that the paths
        // come out as listed, 1 before 4.
        std::sort(indexes.begin(), indexes.end());
        for (int index : indexes)
            if (index >= 0 && index < m_panes[pane].rows.size())
                paths << m_panes[pane].rows[index].url;
    }
    reveal(paths);
}

void FileListWindow::reveal(const QStringList& paths)
{
    // Paths known to be unreachable are dropped first; if none remain, or none were given, the
    // answer is a beep where one is set.
    QStringList reachable;
    for (const QString& path : paths)
        if (!DriveStatus::shared().isKnownUnreachable(path))
            reachable << path;
    if (reachable.isEmpty()) {
        if (beep)
            beep();
        return;
    }
    // An unset hook and one returning false both lead to the alert, whose wording is built from
    // the paths that passed the filter.
    if (showInFileManager && showInFileManager(reachable))
        return;
    WindowAlerts::Alert alert;
    alert.window = this;
    alert.message = WindowWords::notShownWhere(reachable);
    alert.escapeIndex = 0;
    WindowAlerts::ask(alert, {}, alertAsker);
}

} // namespace vt
