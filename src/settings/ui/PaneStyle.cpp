/*
 * Makes the small building blocks of settings panes: labels, dividers and a scrolling column. The
 * labels and dividers are returned without being placed, and one made without a parent has no
 * owner until a layout installed on a widget takes it in.
 */
#include "settings/ui/PaneStyle.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vt::PaneStyle {

namespace {

// Shrinks the label's font to 92 percent, so 13 points become 11.96, and gives its text the
// palette's placeholder colour. Only the label's own font and palette change.
void secondary(QLabel* label)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);
}

} // namespace

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Characters such as < are shown as they are instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    secondary(label);
    return label;
}

QLabel* sideNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    secondary(label);
    return label;
}

QString buttonTitle(QString text)
{
    // "Cut & Paste" becomes "Cut && Paste", which a button draws with a single ampersand.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QFrame* divider(QWidget* parent)
{
    // A thin line in the palette's quiet colour: the sunken style draws a bright edge on a dark theme.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    line->setForegroundRole(QPalette::WindowText);
    return line;
}

void addDivider(QBoxLayout* layout, int space)
{
    layout->addSpacing(space);
    layout->addWidget(divider());
    layout->addSpacing(space);
}

QVBoxLayout* scrollingColumn(QWidget* pane, int spacing)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    // Lets the content follow the viewport's width, so wrapped notes break to fit it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(520, 400);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    // The content gets its layout before it is handed over, as QScrollArea expects.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return layout;
}

} // namespace vt::PaneStyle
