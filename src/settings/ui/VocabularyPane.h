#pragma once

#include "library/MetaField.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vt {

class TablessLineEdit;
class Vocabulary;
class VocabularyRow;

// The "Vocabulary" tab: the saved suggestions of one list field, to filter,
// respell or delete. Only what is suggested changes; tagged items keep their values.
class VocabularyPane : public QWidget {
    Q_OBJECT
public:
    VocabularyPane(Vocabulary& store, std::function<QIcon(const QString&)> symbol, QWidget* parent = nullptr);

    MetaField field() const { return m_field; }
    void setField(MetaField field);
    const QStringList& entries() const { return m_entries; }
    const std::optional<QString>& editingID() const { return m_editingID; }

    QComboBox* fieldPicker() const { return m_picker; }
    TablessLineEdit* filterField() const { return m_filter; }
    QLabel* countLabel() const { return m_count; }
    QLabel* emptyNote() const { return m_empty; }
    // The rows shown, in order.
    QList<VocabularyRow*> rows() const;
    VocabularyRow* row(const QString& entry) const;

private:
    void reload();
    void showRows();
    void applyEditing();

    Vocabulary& m_store;
    std::function<QIcon(const QString&)> m_symbol;
    MetaField m_field = MetaField::people;
    QStringList m_entries;
    std::optional<QString> m_editingID;
    QComboBox* m_picker = nullptr;
    TablessLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<QPointer<VocabularyRow>> m_rows;
    bool m_applying = false;
    bool m_reloadPending = false;
};

} // namespace vt
