/*
 * Builds the widgets of a date block once, in the constructor, from its own copy of the content; a
 * change of content needs a new view. The content takes one of two shapes, a single labelled row
 * or a header with indented time lines, followed by offset rows, source rows, a flag and notes
 * where present. The caution button goes in the header or beside one of the rows, and
 * toggleCaution opens and closes its popup. m_caution and m_popup tie the two together: the first
 * places the popup, the second says whether it exists.
 */
#include "infopane/ui/DateBlockView.h"

#include "infopane/ui/PaneText.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {
namespace {

// A row's value starts at the label width plus 8. A time line starts its value at 2 + label width
// + 6, the same place, because kLineLabelWidth is derived from these three; changing one of them
// keeps the columns aligned.
constexpr int kRowSpacing = 8;
constexpr int kLineIndent = 2;
constexpr int kLineSpacing = 6;
// Time lines put their values in the rows' value column, so the block reads
// as one column whatever the labels' lengths.
constexpr int kLineLabelWidth = PaneText::kLabelWidth + kRowSpacing - kLineIndent - kLineSpacing;

} // namespace

DateBlockView::DateBlockView(const QString& label, const DateBlockContent& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (m_content.single) {
        layout->addWidget(row(label, *m_content.single, false, false));
    } else {
        auto* head = new QWidget(this);
        auto* headLayout = new QVBoxLayout(head);
        headLayout->setContentsMargins(0, 0, 0, 0);
        headLayout->setSpacing(2);
        auto* header = new QWidget(head);
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(4);
        headerLayout->addWidget(PaneText::caption(label, header));
        // With source rows the button sits in the header; without them it goes to the Location
        // Offset row below. The two tests exclude each other, so the header and a row never both
        // get one.
        if (!m_content.sourceRows.isEmpty() && m_content.caution)
            headerLayout->addWidget(makeCautionButton());
        headerLayout->addStretch(1);
        headLayout->addWidget(header);
        for (const DateBlockContent::Line& line : m_content.lines) {
            auto* lineWidget = new QWidget(head);
            auto* lineLayout = new QHBoxLayout(lineWidget);
            lineLayout->setContentsMargins(kLineIndent, 0, 0, 0);
            lineLayout->setSpacing(kLineSpacing);
            QLabel* name = PaneText::caption(line.label + QLatin1Char(':'), lineWidget);
            name->setWordWrap(false);
            name->setFixedWidth(kLineLabelWidth);
            lineLayout->addWidget(name);
            QLabel* text = PaneText::value(line.text, false, lineWidget);
            text->setWordWrap(false);
            lineLayout->addWidget(text, 1);
            // The texts do not wrap, so a narrow pane can cut them; the tooltip still gives the
            // whole line.
            lineWidget->setToolTip(line.label + QStringLiteral(":  ") + line.text);
            headLayout->addWidget(lineWidget);
        }
        layout->addWidget(head);
    }
    QList<DateBlockContent::Line> rows = m_content.offsetRows;
    rows += m_content.sourceRows;
    for (const DateBlockContent::Line& line : rows) {
        // The match is on the label's exact text, so renaming that row where the content is made
        // would lose the button here.
        const bool info = m_content.sourceRows.isEmpty() && m_content.caution
            && line.label == QLatin1String("Location Offset");
        layout->addWidget(row(line.label, line.text, info, true));
    }
    if (m_content.flag) {
        auto* flag = new QWidget(this);
        auto* flagLayout = new QHBoxLayout(flag);
        flagLayout->setContentsMargins(0, 0, 0, 0);
        flagLayout->setSpacing(4);
        auto* mark = new QLabel(QStringLiteral("\u2691"), flag);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 149, 0));
        mark->setPalette(palette);
        flagLayout->addWidget(mark, 0, Qt::AlignTop);
        flagLayout->addWidget(
            PaneText::caption(QStringLiteral("Time zone data may be out of date"), flag), 1);
        layout->addWidget(flag);
    }
    for (const auto& note : { m_content.farNote, m_content.seaNote }) {
        if (note)
            layout->addWidget(PaneText::caption(*note, this));
    }
}

QWidget* DateBlockView::row(const QString& label, const QString& value, bool info, bool colon)
{
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    layout->addWidget(PaneText::fieldLabel(colon ? label + QLatin1Char(':') : label, line), 0, Qt::AlignTop);
    QLabel* text = PaneText::value(value, false, line);
    text->setWordWrap(false);
    // With a button the value takes no stretch, which keeps the button right beside it; the
    // stretch added after it fills the rest of the row.
    layout->addWidget(text, info ? 0 : 1);
    if (info) {
        layout->addWidget(makeCautionButton());
        layout->addStretch(1);
    }
    return line;
}

QToolButton* DateBlockView::makeCautionButton()
{
    // The parent given here is temporary: the layout the caller adds the button to moves it to
    // that layout's widget.
    m_caution = new QToolButton(this);
    m_caution->setAutoRaise(true);
    m_caution->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_caution->setIconSize(QSize(12, 12));
    m_caution->setToolTip(QStringLiteral("About times derived from GPS"));
    connect(m_caution, &QToolButton::clicked, this, &DateBlockView::toggleCaution);
    return m_caution;
}

void DateBlockView::toggleCaution()
{
    // Closing only schedules the deletion, and m_popup is reset when the popup is destroyed, so
    // cautionShown() stays true until the event loop has deleted it.
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* text = new QLabel(m_content.caution.value_or(QString()), popup);
    text->setWordWrap(true);
    text->setFixedWidth(260);
    layout->addWidget(text);
    m_popup = popup;
    // A Qt::Popup also closes itself on a click outside it, and this connection covers that path
    // too.
    connect(popup, &QObject::destroyed, this, [this] { m_popup = nullptr; });
    // The position below is worked out from the popup's size, so the size must be settled first.
    // For a button 20 wide with its top left at (500, 300) and a popup of 300 by 100, the popup
    // goes to (360, 200).
    popup->adjustSize();
    if (m_caution) {
        // Above the button, as a popover whose arrow is on its bottom edge.
        const QPoint top = m_caution->mapToGlobal(QPoint(m_caution->width() / 2, 0));
        popup->move(top - QPoint(popup->width() / 2, popup->height()));
    }
    popup->show();
}

} // namespace vt
