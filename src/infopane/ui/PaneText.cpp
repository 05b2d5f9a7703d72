/*
 * Builds the pane's small labels, values and icon lines and gives them their colours, so that rows
 * made in different places look alike. Each builder styles its widget once and hands it to the
 * given parent; with a null parent the caller has to place or delete it. Theme colours are read
 * from the application's palette at that moment, so a label made earlier keeps the colour it was
 * given.
 */
#include "infopane/ui/PaneText.h"

#include "help/ui/QuickTip.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QStyle>

namespace vt::PaneText {
namespace {

// The pane's caption size in its layout's points, one pixel each: taken from
// the desktop's font instead, labels outgrew the label column and wrapped.
constexpr int kCaptionPixels = 10;

QFont captionSized(QFont font)
{
    // A pixel size replaces any point size in this copy; family and weight stay as the label had
    // them.
    font.setPixelSize(kCaptionPixels);
    return font;
}

void colour(QLabel* label, const QColor& c)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    label->setPalette(palette);
}

} // namespace

// Lightness runs from 0 to 255 and the middle decides: a window colour of (30, 30, 30) gives 30
// and counts as dark, (240, 240, 240) gives 240 and does not. Without a widget the application's
// palette is asked.
bool dark(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

// The text colour at 60% opacity, so it fades toward the background in light and dark themes
// alike.
QColor secondary()
{
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.6f);
    return c;
}

QColor fileStatusRed()
{
    return QColor(255, 69, 58);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(captionSized(label->font()));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colour(label, secondary());
    return label;
}

QLabel* value(const QString& text, bool flagged, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = captionSized(label->font());
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long value shows whole in a hover tip.
    QuickTipArea::attach(label, text.size() > 40 ? std::optional<QString>(text) : std::nullopt);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (flagged)
        colour(label, fileStatusRed());
    else
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = caption(text, parent);
    // The width is fixed, so a long label wraps inside the column and makes its row taller.
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Matches by prefix, so a longer name such as "trash.fill" still gets the bin icon. A name that
// matches nothing gets the information icon, never an empty one.
QIcon symbolIcon(const QString& symbol)
{
    QStyle* style = QApplication::style();
    if (symbol.startsWith(QLatin1String("exclamationmark.triangle")))
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    if (symbol.startsWith(QLatin1String("exclamationmark.circle")))
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    if (symbol.startsWith(QLatin1String("arrow.left.arrow.right")))
        return style->standardIcon(QStyle::SP_BrowserReload);
    if (symbol.startsWith(QLatin1String("pencil")))
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    if (symbol.startsWith(QLatin1String("externaldrive")))
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    if (symbol.startsWith(QLatin1String("trash")))
        return style->standardIcon(QStyle::SP_TrashIcon);
    if (symbol.startsWith(QLatin1String("cloud")))
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

QWidget* symbolLine(const QString& symbol, const QString& text, const QColor& c, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setPixmap(symbolIcon(symbol).pixmap(16, 16));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QLabel(text, line);
    QFont font = words->font();
    font.setBold(true);
    words->setFont(font);
    words->setWordWrap(true);
    colour(words, c);
    // The stretch of 1 gives the words all width the icon leaves, and they wrap there.
    layout->addWidget(words, 1);
    return line;
}

} // namespace vt::PaneText
