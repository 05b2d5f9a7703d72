/*
 * Shows the given rows of description and example in a floating window of fixed width. The
 * constructor builds the labels once; showBelow() then works out the height from the wrapped text,
 * places the sheet under the anchor and shows it, and can do so again after the sheet was hidden.
 */
#include "find/ui/FindCheatSheet.h"

#include "find/FindWords.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vt {

FindCheatSheet::FindCheatSheet(const QList<QPair<QString, QString>>& rows, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    // showBelow() derives both the height and the position from this width.
    setFixedWidth(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* title = new QLabel(FindWords::howToSearch(), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(5);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(caption.pointSizeF());
    for (int i = 0; i < rows.size(); ++i) {
        auto* description = new QLabel(rows[i].first, this);
        description->setWordWrap(true);
        description->setFont(caption);
        auto* example = new QLabel(rows[i].second, this);
        example->setFont(mono);
        example->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The description fills its column, so that it wraps at the column's
        // width and its row is as high as its lines.
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(description, i, 0);
        grid->addWidget(example, i, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    // The examples keep the width they need and the descriptions get the rest.
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);
    auto* footer = new QLabel(FindWords::cheatSheetFooter(), this);
    footer->setFont(caption);
    footer->setWordWrap(true);
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);
}

void FindCheatSheet::showBelow(QWidget* anchor)
{
    // Wrapped descriptions need the height they take at the sheet's width,
    // not at the narrower width a plain size hint assumes.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(width()));
    // Centred under the anchor: for one 24 wide and the sheet's 600, the left edge lies at 12 -
    // 300 = -288 from the anchor's own.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height()));
    if (QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps the sheet on the screen sideways: with room from 0 to 1919 the left edge may lie
        // at 0 to 1319. On a screen narrower than the sheet the inner max makes both bounds the
        // left edge, since std::clamp needs a lower bound no greater than the upper.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(at);
    show();
    raise();
}

} // namespace vt
