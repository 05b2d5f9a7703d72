/*
 * Paints each cell in two steps, first the style's background and then the thumbnail or text on
 * top, and runs the line editor of an edit in place. While an editor is open, its key presses are
 * noted in `movement` before the base class reacts to them. When the edit is committed, that value
 * goes out with the typed text through the `committed` callback. The model is not written to here;
 * whoever sets the callback decides what is stored. Symbols are cached between paints by name and
 * colour.
 */
#include "list/ui/ListCellDelegate.h"

#include "library/ImageLibrary.h"
#include "library/LabelSwatches.h"
#include "list/ListRules.h"
#include "list/MetaColumns.h"
#include "list/ui/ListTableModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace vt {
namespace {

// The desktop icon of a symbol name of the file kinds.
QIcon desktopIcon(const QString& symbol)
{
    if (symbol == QLatin1String("film"))
        return QIcon::fromTheme(QStringLiteral("video-x-generic"));
    if (symbol.startsWith(QLatin1String("music")) || symbol.contains(QLatin1String("waveform")))
        return QIcon::fromTheme(QStringLiteral("audio-x-generic"));
    // The second argument of fromTheme stands in when the desktop's theme has no icon of that
    // name.
    if (symbol == QLatin1String("photo.badge.exclamationmark"))
        return QIcon::fromTheme(QStringLiteral("image-missing"),
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    return QIcon::fromTheme(
        QStringLiteral("text-x-generic"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}

// Fusion draws nothing for a cell that is not selected, not under the mouse
// and of no background of its own, once its text and icon are left out; it
// still works out where a check box, an icon and a text would go, which cost
// a fifth of a page of rows' drawing. Other styles are always asked.
bool fusionDrawsNothing(const QStyle& style, const QStyleOptionViewItem& option)
{
    // The quick flag tests come first; inherits() compares class names up the chain and is reached
    // only by plain cells.
    return !(option.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus))
        && option.backgroundBrush.style() == Qt::NoBrush
        && !(option.features & QStyleOptionViewItem::HasCheckIndicator) && style.inherits("QFusionStyle");
}

// Left and right margin of a text in pixels; updateEditorGeometry derives the editor's place from
// it too.
constexpr int kTextInset = 4;
constexpr int kThumbLeading = 6;

} // namespace

ListCellDelegate::ListCellDelegate(ImageLibrary& library, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_library(library)
{
}

// Made once per name and colour: a list of files without pictures draws many.
QIcon ListCellDelegate::symbolIcon(const QString& name, const QColor& colour) const
{
    if (!symbol)
        return {};
    // The colour is part of the key with its alpha, so opaque red gives "film/#ffff0000". After a
    // palette change new entries are made and no icon of the old colour is used.
    const QString key = name + QLatin1Char('/') + colour.name(QColor::HexArgb);
    if (const auto it = m_symbols.constFind(key); it != m_symbols.cend())
        return *it;
    const QIcon made = symbol(name, colour);
    // None yet is asked again: the window may lend its symbols later.
    if (!made.isNull())
        m_symbols.insert(key, made);
    return made;
}

void ListCellDelegate::paintThumb(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index of another model gives null here, and nothing is drawn.
    const auto* model = qobject_cast<const ListTableModel*>(index.model());
    const ImageAsset* item = model ? model->itemAt(index.row()) : nullptr;
    if (!item)
        return;
    const ListSize size = m_library.listSize.get();
    const QVariant symbol = index.data(ListTableModel::NoPictureRole);
    if (symbol.isValid()) {
        // A box of 16 by 16 pixels, centred on the row by going up half its height.
        const QRect box(option.rect.left() + kThumbLeading, option.rect.center().y() - 8, 16, 16);
        const QIcon own = symbolIcon(symbol.toString(), option.palette.color(QPalette::PlaceholderText));
        if (!own.isNull())
            own.paint(painter, box, Qt::AlignCenter);
        else
            desktopIcon(symbol.toString()).paint(painter, box, Qt::AlignCenter, QIcon::Disabled);
        return;
    }
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    // The shape: the item's shown pixel size, else the picture's.
    std::optional<double> aspect;
    const auto [w, h] = MetaColumns::displayedSize(*item, &m_library);
    // The aspect is height over width: 4000 by 3000 gives 0.75. Sizes of zero are passed over,
    // which also avoids a division by zero.
    if (w > 0 && h > 0)
        aspect = double(h) / double(w);
    else if (!image.isNull() && image.width() > 0 && image.height() > 0)
        aspect = double(image.height()) / double(image.width());
    if (image.isNull())
        return;
    const QSizeF shown = ListRules::thumbDisplaySize(size, aspect);
    const QRectF target(option.rect.left() + kThumbLeading, option.rect.center().y() - shown.height() / 2,
        shown.width(), shown.height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture keeps its proportions inside the box.
    QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    // A square picture in a box of 80 by 60 is drawn 60 by 60, against the box's left edge and
    // centred from top to bottom.
    const QRectF drawn(
        target.left(), target.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    painter->drawImage(drawn, image);
    painter->restore();
}

void ListCellDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's background and selection from the style; the text is drawn here.
    QStyleOptionViewItem opt = option;
    opt.index = index;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    // Rows are selected whole: no cell carries a focus frame.
    opt.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!fusionDrawsNothing(*style, opt))
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const auto* model = qobject_cast<const ListTableModel*>(index.model());
    if (model && model->columns().value(index.column()) == ListTableModel::thumbID) {
        paintThumb(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // Leaves before the painter's state is saved, so save and restore stay paired.
    if (text.isEmpty())
        return;
    painter->save();
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    const QRect area = option.rect.adjusted(kTextInset, 0, -kTextInset, 0);
    const bool rating = model && model->columns().value(index.column()) == QLatin1String("rating");
    const ImageAsset* item = model ? model->itemAt(index.row()) : nullptr;
    QColor color = item ? ListTableModel::labelColor(*item) : option.palette.color(QPalette::Text);
    // A rating without a filled star is drawn in the fainter placeholder colour instead of the
    // label's.
    if (rating && !text.contains(QChar(0x2605)))
        color = option.palette.color(QPalette::PlaceholderText);
    // On the selection the label's colour stays where it reads.
    if (option.state & QStyle::State_Selected) {
        // The highlight differs between an active and an inactive window, so the text is matched
        // to the one that applies.
        const QPalette::ColorGroup group
            = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        color = LabelSwatches::readableOn(color, option.palette.color(group, QPalette::Highlight),
            option.palette.color(group, QPalette::HighlightedText));
    }
    painter->setPen(color);
    // Drawing in two parts works only when the whole text fits. Once it would be shortened, it
    // goes through the ordinary path, which draws it in one colour.
    if (rating && text.endsWith(QChar(0x2612))
        && QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()) == text) {
        // A rejected rating's ballot box is drawn in red.
        const QFontMetrics metrics(font);
        const QString head = text.left(text.size() - 1);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, head);
        // The box starts where the text before it ends, so the two parts read as one line.
        const int advance = metrics.horizontalAdvance(head);
        painter->setPen(QColor(Qt::red));
        painter->drawText(
            area.adjusted(advance, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString(QChar(0x2612)));
    } else {
        m_texts.draw(*painter, area, text);
    }
    painter->restore();
}

// The width comes from the base class, the height from the list size alone, with fractions cut
// off.
QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(int(ListRules::initialRowHeight(m_library.listSize.get())));
    return size;
}

QWidget* ListCellDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setObjectName(QStringLiteral("List:") + index.data(ListTableModel::ColumnIDRole).toString());
    // Rows may shift while the editor is open; a persistent index keeps pointing at the same cell.
    const QPersistentModelIndex cell(index);
    // textEdited reports only what the user types, not setText(), so putting the filtered text
    // back does not run the filter again. Text that passes unchanged is not set, since setting it
    // would move the text cursor.
    connect(editor, &QLineEdit::textEdited, editor, [this, editor, cell](const QString& typed) {
        if (!filterTyping)
            return;
        const QString filtered = filterTyping(cell, typed);
        if (filtered != typed)
            editor->setText(filtered);
    });
    // Called while the view is still opening the editor, which lets the list get hold of it.
    if (editorMade)
        editorMade(editor);
    return editor;
}

void ListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    line->setText(text);
    // Everything is selected at first; ListCellEditing::begin narrows this for file names
    // afterwards.
    line->selectAll();
}

// Hands the text to the callback instead of the model. Without a callback the typed text is
// dropped.
void ListCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !committed)
        return;
    const Movement how = movement;
    // Reset before the callback runs, so an edit that follows does not inherit this one's Tab. The
    // cast is needed because Qt declares this method const.
    const_cast<ListCellDelegate*>(this)->movement = Movement::other;
    committed(index, line->text(), how);
}

void ListCellDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor starts 2 pixels outside the text area on each side and is centred on the row at
    // its own preferred height.
    const int height = editor->sizeHint().height();
    QRect area = option.rect.adjusted(kTextInset - 2, 0, -kTextInset + 2, 0);
    area.setTop(option.rect.center().y() - height / 2);
    area.setHeight(height);
    editor->setGeometry(area);
}

// Must note the key before the base class sees it, because the base commits on Tab or Return and
// setModelData then reads `movement`. An ordinary key sets it back to `other`.
bool ListCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool plainTab = !(mods & (Qt::ControlModifier | Qt::MetaModifier));
        // Shift with Tab can arrive as Tab with a modifier or as Backtab; both count as going
        // back. With Ctrl or Meta held neither counts.
        if (key->key() == Qt::Key_Tab && plainTab)
            movement = (mods & Qt::ShiftModifier) ? Movement::backtab : Movement::tab;
        else if (key->key() == Qt::Key_Backtab && plainTab)
            movement = Movement::backtab;
        else if (key->key() == Qt::Key_Escape)
            movement = Movement::cancel;
        else
            movement = Movement::other;
        if (movement == Movement::backtab) {
            // Ends the edit the way Tab does, one cell back.
            auto* editor = qobject_cast<QWidget*>(object);
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            // Keeps the key from the base class, which would commit and close the editor a second
            // time.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vt
