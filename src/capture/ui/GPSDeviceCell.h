#pragma once

#include <QStyledItemDelegate>

namespace vt {

// The cell of one device: a check box titled with the device's name and, when
// the device has one, a small grey note under it.
class GPSDeviceCell : public QStyledItemDelegate {
public:
    static constexpr int kBoxLeft = 2;
    static constexpr int kBoxTop = 3;
    static constexpr int kBoxTrailingSpace = 80;
    static constexpr int kNoteLeft = 22;
    static constexpr int kNoteTrailingSpace = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the check box of a cell lies; clicks there toggle it.
    static QRect boxRect(const QRect& cell, const QWidget* widget);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vt
