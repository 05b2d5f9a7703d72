/*
 * Shows the focused item's file name, elided in the middle, and swaps the label for a line edit
 * while a rename is open. refresh() takes the item from the library and recolours the name; clicks
 * reach clickName() through the event filter, and the tap counter decides when beginRename() runs.
 * A rename lasts from beginRename() to the deferred half of endRename(): m_renameID holds its
 * item, while m_sessionClosed lets only the first request to end it through. The file itself is
 * renamed by the renameFile callback.
 */
#include "content/ui/MediaFilenameBar.h"

#include "library/ImageLibrary.h"
#include "library/LabelSwatches.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleHints>
#include <QTimer>

namespace vt {

MediaFilenameBar::MediaFilenameBar(ImageLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
{
    setObjectName(QStringLiteral("mediaFilenameBar"));
    setFixedHeight(22);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->addStretch(1);
    m_name = new QLabel(this);
    m_name->installEventFilter(this);
    m_name->setCursor(Qt::IBeamCursor);
    row->addWidget(m_name);
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("mediaRenameField"));
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setMaximumWidth(360);
    QFont editorFont = m_editor->font();
    editorFont.setPointSize(12);
    m_editor->setFont(editorFont);
    m_editor->hide();
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { endRename(true); });
    // Leaving the field commits, as Return does. Return emits this signal too, with the field
    // still focused, so the focus test leaves that case to the handler above.
    connect(m_editor, &QLineEdit::editingFinished, this, [this] {
        if (!m_editor->hasFocus())
            endRename(true);
    });
    row->addWidget(m_editor);
    row->addStretch(1);
    now = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    refresh();
}

// The children go after this object's members: a focused editor losing its
// focus as it is deleted must not call back into a half-destroyed bar.
MediaFilenameBar::~MediaFilenameBar()
{
    m_editor->disconnect(this);
    m_editor->removeEventFilter(this);
    m_name->removeEventFilter(this);
}

void MediaFilenameBar::refresh()
{
    if (!m_library)
        return;
    const ImageAsset* item = MediaFilenameModel::focusedAsset(*m_library);
    // A rename belongs to one item: when the focus moves to another item or to none, the typed
    // text is dropped rather than applied to the wrong file.
    if (m_renameID && (!item || item->id() != *m_renameID))
        endRename(false);
    m_fullName = item ? QFileInfo(item->path()).fileName() : QString();
    // The 16 is the row's two 8-pixel margins: a bar 300 wide leaves 284 for the name, and one
    // narrower than 56 still gets 40.
    const int room = std::max(40, width() - 16);
    m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideMiddle, room));
    QPalette colours = m_name->palette();
    const std::optional<LabelColor> label = item ? item->label() : std::nullopt;
    colours.setColor(QPalette::WindowText,
        label ? LabelSwatches::displayColor(*label) : palette().color(QPalette::WindowText));
    m_name->setPalette(colours);
}

QString MediaFilenameBar::shownName() const
{
    return m_fullName;
}

QColor MediaFilenameBar::nameColor() const
{
    return m_name->palette().color(QPalette::WindowText);
}

void MediaFilenameBar::clickName()
{
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    if (m_taps.click(now(), interval))
        beginRename();
}

void MediaFilenameBar::beginRename()
{
    if (m_renameID || !m_library)
        return;
    const ImageAsset* item = MediaFilenameModel::focusedAsset(*m_library);
    if (!item || !MediaFilenameModel::canRename(*m_library, *item))
        return;
    const QString name = QFileInfo(item->path()).fileName();
    m_renameID = item->id();
    m_sessionClosed = false;
    m_editor->setText(name);
    m_name->hide();
    m_editor->show();
    // Focus waits for the event loop, after the click or key that opened the field has been
    // handled. The field may be gone or the rename over by then, hence the guarded pointer and the
    // m_renameID test.
    QPointer<QLineEdit> field = m_editor;
    QTimer::singleShot(0, this, [this, field, name] {
        if (!field || !m_renameID)
            return;
        if (!field->window() || !field->isVisible()) {
            endRename(false);
            return;
        }
        field->setFocus(Qt::OtherFocusReason);
        const auto [start, length] = MediaFilenameModel::nameSelection(name);
        if (length > 0)
            field->setSelection(start, length);
        else
            field->deselect();
    });
}

// Only the first call of a rename acts: after Escape, the focus loss that comes from hiding the
// field cannot turn the cancel into a commit.
void MediaFilenameBar::endRename(bool commit)
{
    if (m_sessionClosed)
        return;
    m_sessionClosed = true;
    const QString typed = m_editor->text();
    const std::optional<QUuid> id = m_renameID;
    // The rest runs after the event that ended the editing has returned.
    QTimer::singleShot(0, this, [this, commit, typed, id] {
        // The id is cleared first so that refresh() sees no open rename; the command comes last,
        // once the label is back and the keyboard has been handed over.
        m_renameID.reset();
        m_editor->hide();
        m_name->show();
        refresh();
        if (restoreMediaFocus)
            restoreMediaFocus();
        if (commit && id && m_library && renameFile)
            renameFile(*m_library, *id, typed);
    });
}

bool MediaFilenameBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::MouseButtonRelease) {
        clickName();
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            endRename(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vt
