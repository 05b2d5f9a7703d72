/*
 * Switches one entry between a label with two buttons and a text field with Save and Cancel. The
 * row does not decide by itself to be edited: startEditing(), commit() and cancel() call onBegin
 * or onEnd, and the owner answers through setEditing(). An edit closed by the owner alone, as when
 * another row is opened, still saves its text. m_endedInternally tells that case from Save and
 * Cancel, which settle the rename themselves.
 */
#include "settings/ui/VocabularyRow.h"

#include "settings/SettingsWords.h"
#include "settings/VocabularyList.h"
#include "settings/ui/TablessLineEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace vt {

namespace {

// A null icon gives way to the fallback text; the help also serves as the accessible name, since
// the button may show no words.
QToolButton* plainButton(const QIcon& icon, const QString& fallback, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

VocabularyRow::VocabularyRow(
    const QString& entry, const std::function<QIcon(const QString&)>& symbol, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);

    m_display = new QWidget(this);
    auto* display = new QHBoxLayout(m_display);
    display->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(entry, m_display);
    // An entry such as <b>Ann</b> is shown letter for letter, not as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->installEventFilter(this);
    display->addWidget(m_text, 1);
    const QIcon pencil = symbol ? symbol(QStringLiteral("pencil")) : QIcon();
    const QIcon trash = symbol ? symbol(QStringLiteral("trash")) : QIcon();
    m_edit = plainButton(pencil, QStringLiteral("✎"), SettingsWords::editHelp(), m_display);
    m_delete = plainButton(trash, QStringLiteral("\u2716"), SettingsWords::deleteHelp(), m_display);
    connect(m_edit, &QToolButton::clicked, this, [this] { startEditing(); });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (onDelete)
            onDelete();
    });
    display->addWidget(m_edit);
    display->addWidget(m_delete);
    layout->addWidget(m_display);

    m_editor = new QWidget(this);
    auto* editor = new QHBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    m_field = new TablessLineEdit(m_editor);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { commit(); });
    m_save = new QPushButton(SettingsWords::saveButton(), m_editor);
    m_cancel = new QPushButton(SettingsWords::cancelButton(), m_editor);
    connect(m_save, &QPushButton::clicked, this, [this] { commit(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    editor->addWidget(m_field, 1);
    editor->addWidget(m_save);
    editor->addWidget(m_cancel);
    layout->addWidget(m_editor);
    m_editor->hide();
}

void VocabularyRow::setEditing(bool editing)
{
    // The owner tells every row on each change, so without this test a repeated true would
    // overwrite what the user has typed.
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (editing) {
        m_field->setText(m_entry);
        m_endedInternally = false;
        m_display->hide();
        m_editor->show();
        // Typing replaces the whole entry.
        QPointer<TablessLineEdit> field(m_field);
        // Focus waits for the next turn of the event loop, after the click that opened the editor
        // is done with. By then the edit may be over or the row gone, hence the tests.
        QTimer::singleShot(0, m_field, [field] {
            if (field && field->window() && field->isVisible()) {
                field->setFocus(Qt::OtherFocusReason);
                field->selectAll();
            }
        });
        return;
    }
    m_editor->hide();
    m_display->show();
    // Reads the flag and clears it in one step. If it was not set, the owner closed the edit, and
    // the text typed so far is renamed here.
    if (!std::exchange(m_endedInternally, false)) {
        if (const auto renamed = VocabularyList::renameTo(m_field->text(), m_entry); renamed && onRename)
            onRename(*renamed);
    }
}

void VocabularyRow::startEditing()
{
    m_field->setText(m_entry);
    if (onBegin)
        onBegin();
}

void VocabularyRow::commit()
{
    // Set before onEnd, which leads to setEditing(false); otherwise that call would ask for the
    // same rename and commit() would ask again.
    m_endedInternally = true;
    // Worked out while the edit is still open, before onEnd lets the owner change the row.
    const auto renamed = VocabularyList::renameTo(m_field->text(), m_entry);
    if (onEnd)
        onEnd();
    if (renamed && onRename)
        onRename(*renamed);
}

void VocabularyRow::cancel()
{
    // With the flag set, closing the editor drops the typed text.
    m_endedInternally = true;
    if (onEnd)
        onEnd();
}

bool VocabularyRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::MouseButtonDblClick) {
        startEditing();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Taking the key here keeps it from the Settings window, where Escape would close the
        // whole window instead of this edit.
        cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vt
