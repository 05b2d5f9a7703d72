#pragma once

#include "infopane/ui/EditRows.h"
#include "platform/CommandResponder.h"

#include <QToolButton>

#include <variant>

namespace vt {

// The small round button with a cross that removes a value or a place.
class RemoveItemButton : public QToolButton {
    Q_OBJECT
public:
    RemoveItemButton(int size, const QString& help, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

// The invisible view that holds the keyboard focus while a value of a list is
// highlighted: arrows move the highlight, Return edits, Escape leaves, Delete,
// Cut and Copy act on the highlighted value, by their keys and by the Edit
// menu's commands.
class ListNavProxy : public QWidget, public CommandResponder {
    Q_OBJECT
public:
    explicit ListNavProxy(QWidget* parent = nullptr);
    // Copy and Cut while a value is highlighted; else the window's commands.
    bool answers(const QString& action) const override;
    void perform(const MenuItemState& item) override;
    std::function<void(int step)> onArrow;
    std::function<void()> onReturn;
    std::function<void()> onEscape;
    std::function<void()> onLostFocus;
    std::function<void(bool copyFirst)> onDelete;
    std::function<std::optional<QString>()> highlightedValue;
    // Text typed on the highlight; true when it was taken.
    std::function<bool(QKeyEvent* event)> onTyped;
    void focus();
    void focusAsync();
    // A focus asked for with focusAsync and not taken yet is not taken: a box
    // opened meanwhile keeps the keys typed into it.
    void cancelFocusAsync() { ++m_focusTicket; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    quint64 m_focusTicket = 0;
};

// One list field of the selection (keywords, people, creator …): a row per
// value, editable in place, and an add row; every change goes to all selected
// items in one library call.
class ListEditBlock : public PaneEditor {
    Q_OBJECT
public:
    struct ListRow {
        QUuid id;
        QString value;
    };
    struct Highlight {
        enum Kind { none, value, addRow } kind = none;
        QString text;
    };

    ListEditBlock(const EditorRequest& request, QWidget* parent = nullptr);
    ~ListEditBlock() override;
    void refresh(const EditorRequest& request) override;

    void rebuildRows();
    void moveHighlight(int step);
    void activateHighlighted();
    void escapeFromHighlight();
    void highlightLostFocus();
    void deleteHighlighted(bool copyFirst);
    std::optional<QString> highlightedValue() const;
    bool typeOnHighlight(QKeyEvent* event);
    void beginAdding();
    void beginEdit(const ListRow& row);
    void commitRowEdit(const ListRow& row, const QString& trigger);
    void commitAdd(const QString& trigger);
    void commitActive(const QString& trigger);
    void cancelEdit();
    void removeItem(const QString& value);
    void clickRow(const QUuid& id);

    // For tests and the pane's lookups.
    const QList<ListRow>& rows() const { return m_rows; }
    std::optional<QUuid> selectedRowID() const { return m_selectedRowID; }
    QUuid addRowID() const { return m_addRowID; }
    bool addEditing() const { return m_addEditing; }
    InfoPaneTextField* editorField() const { return m_editorField; }
    ListNavProxy* navProxy() const { return m_nav; }
    QWidget* rowWidget(const QString& value) const;
    QWidget* promptWidget() const { return m_promptLabel; }

private:
    struct ReseedKey {
        std::optional<QStringList> seed;
        bool editing = false;
        bool operator==(const ReseedKey& o) const { return seed == o.seed && editing == o.editing; }
    };
    ReseedKey reseedKey() const;
    void checkReseed();
    // One row with a new identifier per value of the common list.
    void seedRows();
    void relayout();
    void dropEditorField();
    InfoPaneTextField* makeEditorField(const std::optional<QString>& ownValue);
    QString typedText() const;

    QPointer<ImageLibrary> m_library;
    MetaField m_metaField;
    QString m_label;
    QString m_prompt;
    QSet<QUuid> m_ids;
    bool m_empty = false;
    std::optional<QStringList> m_seedList;
    QList<ListRow> m_rows;
    QUuid m_addRowID = QUuid::createUuid();
    std::optional<QUuid> m_selectedRowID;
    std::optional<QUuid> m_editingRowID;
    bool m_addEditing = false;
    QString m_draft;
    std::shared_ptr<TextEditSession> m_session = std::make_shared<TextEditSession>();
    Highlight m_pendingHighlight;
    bool m_needsReseed = false;
    ReseedKey m_lastKey;
    bool m_tearingDown = false;

    ListNavProxy* m_nav = nullptr;
    QWidget* m_column = nullptr;
    QPointer<InfoPaneTextField> m_editorField;
    QPointer<QWidget> m_editorBox;
    QUuid m_editorTarget;
    QHash<QString, QWidget*> m_rowWidgets;
    QWidget* m_promptLabel = nullptr;
};

} // namespace vt
