#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vt {

class TablessLineEdit;

// One saved suggestion of the "Vocabulary" tab: its text with Edit and
// Delete, or, while it is edited, a field with Save and Cancel. An edit ended
// from outside (another row started editing) keeps its changed text.
class VocabularyRow : public QWidget {
    Q_OBJECT
public:
    VocabularyRow(
        const QString& entry, const std::function<QIcon(const QString&)>& symbol, QWidget* parent = nullptr);

    const QString& entry() const { return m_entry; }
    bool isEditing() const { return m_editing; }
    // The pane says which row edits; a row that stops editing without having
    // ended the edit itself saves its changed draft.
    void setEditing(bool editing);

    std::function<void()> onBegin;
    std::function<void()> onEnd;
    std::function<void(const QString&)> onRename;
    std::function<void()> onDelete;

    void startEditing();
    void commit();
    void cancel();

    TablessLineEdit* field() const { return m_field; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_entry;
    bool m_editing = false;
    bool m_endedInternally = false;
    QWidget* m_display = nullptr;
    QWidget* m_editor = nullptr;
    QLabel* m_text = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
    TablessLineEdit* m_field = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace vt
