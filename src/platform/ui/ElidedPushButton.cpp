#include "platform/ui/ElidedPushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vt {

namespace {

QString unescaped(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ElidedPushButton::ElidedPushButton(QWidget* parent)
    : QPushButton(parent)
{
    // Preferred, not the push button's Minimum: a row may give it less than its title.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElidedPushButton::shownText() const
{
    const QString title = unescaped(text());
    // What the frame and padding take beside the title at its full width.
    const int chrome = QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(title);
    const int room = width() - qMax(0, chrome);
    const QString shown = fontMetrics().elidedText(title, Qt::ElideRight, qMax(0, room));
    return shown == title ? text() : escaped(shown);
}

QSize ElidedPushButton::minimumSizeHint() const
{
    const QString title = unescaped(text());
    const int chrome = QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(title);
    // Room for a first letter and the ellipsis, never more than the whole title needs.
    const int least = qMax(0, chrome) + fontMetrics().horizontalAdvance(title.left(1) + QChar(0x2026));
    return QSize(qMin(least, QPushButton::sizeHint().width()), QPushButton::minimumSizeHint().height());
}

void ElidedPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace vt
