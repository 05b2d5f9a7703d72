#include "grid/ui/TileRenameEditor.h"

#include "grid/GridGeometry.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/TilePainter.h"
#include "library/ImageLibrary.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace vt {

TileRenameEditor::TileRenameEditor(CollectionGridView& view, ImageLibrary& library)
    : m_view(view)
    , m_library(library)
{
    m_soon.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, [this] { begin(m_soonID); });
}

TileRenameEditor::~TileRenameEditor()
{
    // The editor must not report the end of its edit to a grid going away.
    m_editingID.reset();
    if (m_editor) {
        m_editor->disconnect(this);
        m_editor->removeEventFilter(this);
        delete m_editor;
    }
}

QLineEdit* TileRenameEditor::editor() const
{
    return m_editor;
}

void TileRenameEditor::beginSoon(const QUuid& id)
{
    m_soonID = id;
    m_soon.start(QApplication::doubleClickInterval());
}

void TileRenameEditor::begin(const QUuid& id)
{
    m_soon.stop();
    if (m_editingID)
        return;
    if (m_library.fileUnavailableReason(id))
        return;
    const std::optional<int> index = m_view.indexOf(id);
    if (!index)
        return;
    m_view.scrollItemIntoView(*index);
    m_editingID = id;
    m_original = m_view.shownItems().at(*index).path().section(QLatin1Char('/'), -1);
    m_cancelled = false;
    if (!m_editor) {
        m_editor = new QLineEdit(m_view.viewport());
        m_editor->setAlignment(Qt::AlignCenter);
        m_editor->setFrame(true);
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::editingFinished, this, [this] {
            if (m_editingID)
                end(!m_cancelled);
        });
    }
    m_editor->setFont(TilePainter::captionFont(m_library.tileTextSize.get()));
    m_editor->setText(m_original);
    place();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    const auto [start, length] = GridGeometry::renameSelection(m_original);
    m_editor->setSelection(start, length);
    m_view.viewport()->update(m_view.tileRect(*index));
}

void TileRenameEditor::place()
{
    if (!m_editor || !m_editingID)
        return;
    const std::optional<int> index = m_view.indexOf(*m_editingID);
    if (!index)
        return;
    QRect line = m_view.captionRect(*index);
    line.setHeight(std::max(line.height(), m_editor->sizeHint().height()));
    // Without text lines the field sits over the picture's bottom.
    if (m_library.tileDetails.get().lines().isEmpty()) {
        const QRectF picture = m_view.layout().pictureRect(*index).translated(0, -m_view.scrollOffset());
        line.moveBottom(int(picture.bottom()) - 4);
    }
    m_editor->setGeometry(line);
}

void TileRenameEditor::commit()
{
    if (m_editingID)
        end(true);
}

void TileRenameEditor::end(bool commit)
{
    const std::optional<QUuid> id = std::exchange(m_editingID, std::nullopt);
    const QString typed = m_editor ? m_editor->text() : QString();
    const bool cancelled = std::exchange(m_cancelled, false) || !commit;
    m_original.clear();
    if (m_editor) {
        m_editor->hide();
        m_editor->clearFocus();
    }
    m_view.setFocus(Qt::OtherFocusReason);
    if (id)
        if (const std::optional<int> index = m_view.indexOf(*id))
            m_view.viewport()->update(m_view.tileRect(*index));
    if (cancelled || !id || !m_view.indexOf(*id))
        return;
    if (m_view.renameRequested)
        m_view.renameRequested(*id, typed);
}

bool TileRenameEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress && m_editingID) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            m_cancelled = true;
            m_editor->setText(m_original);
            end(false);
            return true;
        }
        // Return ends the edit here: passed on, it would reach the grid and
        // open a new edit of the name just typed.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return
            || key->key() == Qt::Key_Enter) {
            end(true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt
