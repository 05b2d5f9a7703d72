#pragma once

#include "list/ui/CellTextPainter.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;

namespace vt {

class ImageLibrary;

// Draws the list's cells: the thumbnail at the list size, turned and kept in
// its proportions (or the no-picture symbol), and the texts in the colour of
// the item's label, a rejected rating's ballot box in red. Makes the one-line
// editor of an in-place edit and hands what was typed to the list.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // How an edit ended: the key that ended it decides whether the next cell opens.
    enum class Movement { other, tab, backtab, cancel };

    ListCellDelegate(ImageLibrary& library, QObject* parent = nullptr);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The list's end of an edit: the cell and the typed text, with how it ended.
    std::function<void(const QModelIndex& index, const QString& typed, Movement movement)> committed;
    // Filters what is typed into a cell while it is typed.
    std::function<QString(const QModelIndex& index, const QString& typed)> filterTyping;
    // Told of each editor made.
    std::function<void(QLineEdit*)> editorMade;
    // The movement of the edit ending now.
    Movement movement = Movement::other;
    // The application's symbol of a name in a colour; none or an empty icon
    // draws the desktop's icon of the kind.
    std::function<QIcon(const QString& name, const QColor& colour)> symbol;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void paintThumb(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QIcon symbolIcon(const QString& name, const QColor& colour) const;
    ImageLibrary& m_library;
    mutable QHash<QString, QIcon> m_symbols; // by name and colour
    mutable CellTextPainter m_texts;
};

} // namespace vt
