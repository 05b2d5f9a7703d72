/*
 * Paints a device row by hand, with the style drawing the background and the check box, and works
 * out where that box lies. Painting and the table view's hit test both take the box from boxRect,
 * so the spot that reacts to a click is the spot drawn. The title and the note are then placed
 * relative to the cell and the box.
 */
#include "capture/ui/GPSDeviceCell.h"

#include "capture/GPSDevicesTableModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace vt {

namespace {

QStyle* styleOf(const QWidget* widget)
{
    return widget ? widget->style() : QApplication::style();
}

QSize indicatorSize(const QWidget* widget)
{
    QStyle* style = styleOf(widget);
    return { style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
        style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget) };
}

} // namespace

QRect GPSDeviceCell::boxRect(const QRect& cell, const QWidget* widget)
{
    // Anchored to the top of the cell rather than centred, which leaves room for the note below.
    // With a 16 by 16 indicator and a cell at (0, 0), the box covers x 2 to 17 and y 3 to 18.
    return QRect(cell.topLeft() + QPoint(kBoxLeft, kBoxTop), indicatorSize(widget));
}

void GPSDeviceCell::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Text and check indicator are taken out of the copy because both are drawn separately below;
    // `option` itself stays untouched.
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = styleOf(option.widget);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);

    const QRect box = boxRect(option.rect, option.widget);
    QStyleOptionButton check;
    check.rect = box;
    // Anything but Checked, a partial check included, is drawn as off.
    check.state = QStyle::State_Enabled
        | (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                 : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    // The title beside the box, leaving room at the trailing edge; truncated at the tail.
    const int titleLeft = box.right() + 5;
    // QRect::right() is the last pixel inside. For a cell 460 wide at x 0 with a 16-pixel box, the
    // title starts at 17 + 5 = 22, level with kNoteLeft, and ends at 459 - 80 = 379, so it is 357
    // wide. In a very narrow cell the width stops at 0.
    const int titleRight = option.rect.right() - kBoxTrailingSpace;
    const QFontMetrics titleMetrics(option.font);
    const QRect title(titleLeft, box.top(), std::max(0, titleRight - titleLeft), box.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(textRole));
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width()));

    const QString note = index.data(GPSDevicesTableModel::NoteRole).toString();
    if (!note.isEmpty()) {
        QFont small = option.font;
        // A 10-point font gives an 8.5-point note; the floor of 1 keeps the size positive, as
        // setPointSizeF requires.
        small.setPointSizeF(std::max(1.0, option.font.pointSizeF() * 0.85));
        const QFontMetrics noteMetrics(small);
        const int left = option.rect.left() + kNoteLeft;
        const QRect area(left, box.bottom() + 1, std::max(0, option.rect.right() - kNoteTrailingSpace - left),
            noteMetrics.height());
        painter->setFont(small);
        // On a selected row the note takes the highlight's text colour instead, to stay readable.
        QColor grey = option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        painter->setPen(grey);
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignTop, noteMetrics.elidedText(note, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize GPSDeviceCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    // Without a size from the model the hint is invalid, its height is -1, and the default row
    // height applies.
    const QSize hint = index.data(Qt::SizeHintRole).toSize();
    return { 460, hint.height() > 0 ? hint.height() : GPSDevicesTableModel::kRowHeight };
}

} // namespace vt
