/*
 * Lists the stored entries of one field and rebuilds every row whenever the entries or the filter
 * change. reload() reads the store and calls showRows(), which makes the rows and ends in
 * applyEditing(). Rows never touch the store: they call back, and the pane renames, removes or
 * moves m_editingID, the one record of which entry is being edited. Since a row can ask for a
 * rename while applyEditing() is running, m_applying and m_reloadPending put that reload off until
 * the loop is over.
 */
#include "settings/ui/VocabularyPane.h"

#include "library/Vocabulary.h"
#include "settings/SettingsWords.h"
#include "settings/VocabularyList.h"
#include "settings/ui/PaneStyle.h"
#include "settings/ui/TablessLineEdit.h"
#include "settings/ui/VocabularyRow.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace vt {

VocabularyPane::VocabularyPane(
    Vocabulary& store, std::function<QIcon(const QString&)> symbol, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_symbol(std::move(symbol))
{
    setMinimumSize(520, 400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(PaneStyle::note(SettingsWords::vocabularyNote(), this));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(SettingsWords::fieldLabel(), this));
    m_picker = new QComboBox(this);
    for (const VocabularyList::FieldChoice& choice : VocabularyList::fields())
        m_picker->addItem(choice.title);
    m_picker->setMaximumWidth(260);
    // activated comes only from the user's choice, so the setCurrentIndex() in setField() does not
    // lead back here.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < VocabularyList::fields().size())
            setField(VocabularyList::fields()[index].field);
    });
    top->addWidget(m_picker);
    top->addStretch(1);
    m_count = PaneStyle::sideNote(QString(), this);
    top->addWidget(m_count);
    column->addLayout(top);

    m_filter = new TablessLineEdit(this);
    m_filter->setPlaceholderText(SettingsWords::filterPlaceholder());
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { showRows(); });
    column->addWidget(m_filter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Base);
    m_list = new QWidget(scroll);
    m_list->setBackgroundRole(QPalette::Base);
    m_list->setAutoFillBackground(true);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // This stretch stays the last item of the layout and keeps a short list at the top.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_empty = PaneStyle::note(SettingsWords::vocabularyEmpty(), this);
    column->addWidget(m_empty);

    // Needs the count label, the filter and the empty note, so it waits until they exist.
    reload();
}

void VocabularyPane::setField(MetaField field)
{
    m_field = field;
    for (qsizetype i = 0; i < VocabularyList::fields().size(); ++i)
        if (VocabularyList::fields()[i].field == field)
            m_picker->setCurrentIndex(int(i));
    // An edit belongs to the field it began in; the same spelling in the new list must not open
    // for editing.
    m_editingID.reset();
    reload();
}

QList<VocabularyRow*> VocabularyPane::rows() const
{
    QList<VocabularyRow*> shown;
    for (const QPointer<VocabularyRow>& row : m_rows)
        if (row)
            shown.append(row.data());
    return shown;
}

// Null when the entry is not in the list or the filter hides it.
VocabularyRow* VocabularyPane::row(const QString& entry) const
{
    for (VocabularyRow* candidate : rows())
        if (candidate->entry() == entry)
            return candidate;
    return nullptr;
}

void VocabularyPane::reload()
{
    // A rename that a row makes while the rows are being told who edits waits for that to end.
    if (m_applying) {
        m_reloadPending = true;
        return;
    }
    m_entries = m_store.allEntries(m_field);
    showRows();
}

void VocabularyPane::showRows()
{
    for (const QPointer<VocabularyRow>& row : std::as_const(m_rows)) {
        if (!row)
            continue;
        // A row on its way out must not end the edit or rename an entry, though it lives on until
        // the event loop deletes it.
        row->onEnd = {};
        row->onRename = {};
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // Stops at the trailing stretch. Rows are already due for deletion, so only the dividers are
    // handed to deleteLater() here; the layout items are ours to delete once taken.
    while (m_listLayout->count() > 1) {
        QLayoutItem* item = m_listLayout->takeAt(0);
        if (QWidget* widget = item->widget(); widget && !qobject_cast<VocabularyRow*>(widget))
            widget->deleteLater();
        delete item;
    }
    const QStringList shown = VocabularyList::filtered(m_entries, m_filter->text());
    int at = 0;
    for (const QString& entry : shown) {
        auto* row = new VocabularyRow(entry, m_symbol, m_list);
        row->onBegin = [this, entry] {
            m_editingID = entry;
            applyEditing();
        };
        row->onEnd = [this, entry] {
            // An end reported by a row that is no longer the edited one changes nothing.
            if (m_editingID == entry) {
                m_editingID.reset();
                applyEditing();
            }
        };
        row->onRename = [this, entry](const QString& to) {
            m_store.rename(m_field, entry, to);
            reload();
        };
        row->onDelete = [this, entry] {
            m_store.remove(m_field, entry);
            reload();
        };
        // Rows and dividers alternate: two entries take places 0 to 3 and push the stretch to 4.
        m_listLayout->insertWidget(at++, row);
        m_listLayout->insertWidget(at++, PaneStyle::divider(m_list));
        m_rows.append(row);
    }
    m_count->setText(SettingsWords::entryCount(shown.size(), m_entries.size(), m_filter->text()));
    // Goes by all the entries, so a filter that matches nothing does not bring up the note.
    m_empty->setVisible(m_entries.isEmpty());
    // The new rows all start in display mode; this reopens the one whose entry is still being
    // edited.
    applyEditing();
}

void VocabularyPane::applyEditing()
{
    m_applying = true;
    // Walks a copy, so the loop does not depend on m_rows staying as it is. With no m_editingID
    // the comparison is false for every row, which closes them all.
    for (const QPointer<VocabularyRow>& row : QList<QPointer<VocabularyRow>>(m_rows))
        if (row)
            row->setEditing(m_editingID == row->entry());
    m_applying = false;
    // The flag is cleared before reload(), which comes back here through showRows() and would
    // otherwise reload again.
    if (std::exchange(m_reloadPending, false))
        reload();
}

} // namespace vt
