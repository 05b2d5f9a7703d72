/*
 * Shows a save dialog in which a folder that m_isPackage accepts is chosen like a file instead of
 * being opened. Mouse and Return input in the file views comes through eventFilter() and the
 * dialog's own confirmation through accept(); both try choosePackage() before falling back to
 * QFileDialog. A package taken this way is kept in m_chosen, which chosenPath() prefers to the
 * selection.
 */
#include "platform/ui/PackageSaveDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace vt {

PackageSaveDialog::PackageSaveDialog(
    QWidget* parent, const QString& title, const QString& folder, const QString& filter, IsPackage isPackage)
    : QFileDialog(parent, title, folder, filter)
    , m_isPackage(std::move(isPackage))
{
    // Must come before watchViews(): the views, model and name field it looks for are children of
    // Qt's own dialog, not of a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    watchViews();
}

void PackageSaveDialog::watchViews()
{
    m_model = findChild<QFileSystemModel*>();
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        // The file list and the detail view; the sidebar shows places, not
        // files, and a header view shows only columns.
        if (!m_model || view->model() != m_model || qobject_cast<QHeaderView*>(view))
            continue;
        m_views << view;
        view->installEventFilter(this);
        // Mouse events go to the viewport and key events to the view itself, so both need the
        // filter.
        view->viewport()->installEventFilter(this);
    }
    // The dialog turns its button into "Open" whenever a folder is selected or
    // named; these connections come after its own, so they have the last word.
    if (!m_views.isEmpty()) {
        QItemSelectionModel* selection = m_views.first()->selectionModel();
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
            // A selected package names the file, as a selected file does.
            const QStringList files = selectedFiles();
            QLineEdit* name = findChild<QLineEdit*>();
            // While the name field has the focus its text is left alone, so a selection change
            // cannot overwrite what is being typed.
            if (name && !name->hasFocus() && files.size() == 1 && m_isPackage(files.first()))
                name->setText(QFileInfo(files.first()).fileName());
            keepSaveButton();
        });
        connect(selection, &QItemSelectionModel::currentChanged, this, [this] { keepSaveButton(); });
    }
    if (QLineEdit* name = findChild<QLineEdit*>())
        connect(name, &QLineEdit::textChanged, this, [this] { keepSaveButton(); });
}

QString PackageSaveDialog::pathAt(const QModelIndex& index) const
{
    // An empty path, as for a click on blank space, makes choosePackage() decline.
    return m_model && index.isValid() ? m_model->filePath(index) : QString();
}

void PackageSaveDialog::keepSaveButton()
{
    const QStringList files = selectedFiles();
    // For anything but a package the button stays as Qt has set it.
    if (files.isEmpty() || !m_isPackage(files.first()))
        return;
    if (auto* box = findChild<QDialogButtonBox*>())
        if (QPushButton* save = box->button(QDialogButtonBox::Save)) {
            save->setText(QFileDialog::tr("&Save"));
            save->setEnabled(true);
        }
}

// Returns false and changes nothing when the path is no package, so callers can pass the input on
// to Qt.
bool PackageSaveDialog::choosePackage(const QString& path)
{
    if (path.isEmpty() || !m_isPackage(path))
        return false;
    m_chosen = path;
    // Past the dialog's own accept, which would open the folder.
    QDialog::accept();
    return true;
}

void PackageSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && choosePackage(files.first()))
        return;
    QFileDialog::accept();
}

QString PackageSaveDialog::chosenPath() const
{
    if (!m_chosen.isEmpty())
        return m_chosen;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool PackageSaveDialog::eventFilter(QObject* watched, QEvent* event)
{
    for (QAbstractItemView* view : std::as_const(m_views)) {
        if (watched == view->viewport()) {
            // Follows the gesture that activates an item in the view's style, since activation is
            // what would open the folder: a release in single-click styles, a double click in
            // others.
            const bool singleClick
                = view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view);
            const QEvent::Type activates
                = singleClick ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
            if (event->type() == activates) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // Clicks with a modifier are left to the view for selecting. Returning true keeps
                // the event from the view, so the folder is not entered.
                if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier
                    && choosePackage(pathAt(view->indexAt(mouse->position().toPoint()))))
                    return true;
            }
            break;
        }
        if (watched == view && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return on a package takes the view's current item; on an ordinary folder it falls
            // through and keeps its usual effect.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter)
                && choosePackage(pathAt(view->currentIndex())))
                return true;
            break;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

} // namespace vt
