/*
 * Draws the row of label swatches and reports clicks on them. A click goes from the button through
 * the bar to onToggle with the label class and whether Alt was held; the swatch does not change
 * its own state. New states come back through apply(), which hands them to the buttons by
 * position.
 */
#include "content/ui/LabelFilterSwatchBar.h"

#include "content/ContentWords.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vt {

LabelSwatchButton::LabelSwatchButton(int labelClass, QWidget* parent)
    : QAbstractButton(parent)
    , m_class(labelClass)
{
    setToolTip(ContentWords::swatchHelp());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // A class that matches no label colour is the swatch for items without a label.
    if (const std::optional<LabelColor> label = LabelColors::fromRawValue(labelClass))
        setAccessibleName(LabelColors::uiName(*label));
    else
        setAccessibleName(QStringLiteral("No label"));
}

void LabelSwatchButton::setState(LabelSwatches::State state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void LabelSwatchButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Stored before the base class runs, because that call emits clicked. Stored afterwards, the
    // handler would find the modifiers of the previous click.
    m_modifiers = event->modifiers();
    QAbstractButton::mouseReleaseEvent(event);
}

QSize LabelSwatchButton::sizeHint() const
{
    return { 15, 15 };
}

void LabelSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, 15, 15);
    const bool off = m_state == LabelSwatches::State::off;
    const std::optional<QColor> colour = LabelSwatches::classColor(m_class);
    const double border = colour ? 1.0 : 1.5;
    QPainterPath shape;
    shape.addRoundedRect(square, 3, 3);
    if (colour) {
        QColor fill = *colour;
        fill.setAlphaF(off ? 0.16 : 1.0);
        painter.fillPath(shape, fill);
    }
    QColor stroke
        = colour ? palette().color(QPalette::WindowText) : palette().color(QPalette::PlaceholderText);
    stroke.setAlphaF(colour ? (off ? 0.15 : 0.35) : (off ? 0.4 : 0.9));
    if (!isEnabled())
        stroke.setAlphaF(stroke.alphaF() * 0.5);
    painter.setPen(QPen(stroke, border));
    // Half the border width keeps the outline inside the square: a border of 1 gives an inset of
    // 0.5 and a radius of 2.5.
    const double inset = border / 2;
    painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), 3 - inset, 3 - inset);
    if (m_state == LabelSwatches::State::mixed) {
        const QPointF centre = square.center();
        QPainterPath dark;
        dark.addRoundedRect(QRectF(centre.x() - 4.5, centre.y() - 1.75, 9, 3.5), 1.5, 1.5);
        // The dark bar is 9 by 3.5 and the white one 8 by 2, which leaves a thin dark rim that
        // sets the mark off from any label colour.
        painter.fillPath(dark, QColor(0, 0, 0, int(0.75 * 255)));
        QPainterPath light;
        light.addRoundedRect(QRectF(centre.x() - 4, centre.y() - 1, 8, 2), 1, 1);
        painter.fillPath(light, Qt::white);
    }
}

LabelFilterSwatchBar::LabelFilterSwatchBar(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    for (int labelClass : LabelSwatches::swatchClasses()) {
        auto* swatch = new LabelSwatchButton(labelClass, this);
        swatch->setFixedSize(15, 15);
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch, labelClass] {
            const bool alt = swatch->clickModifiers().testFlag(Qt::AltModifier);
            if (onToggle)
                onToggle(labelClass, alt);
        });
        row->addWidget(swatch);
        m_swatches.append(swatch);
    }
}

void LabelFilterSwatchBar::apply(const LabelSwatches::Bar& bar)
{
    m_bar = bar;
    // States match swatches by position, so both must follow the order of swatchClasses(). With
    // fewer states than swatches, the remaining ones keep their state.
    for (int i = 0; i < m_swatches.size() && i < bar.states.size(); ++i)
        m_swatches[i]->setState(bar.states[i]);
    setEnabled(!bar.isEmpty);
}

LabelSwatchButton* LabelFilterSwatchBar::swatch(int labelClass) const
{
    for (LabelSwatchButton* swatch : m_swatches)
        if (swatch->labelClass() == labelClass)
            return swatch;
    return nullptr;
}

} // namespace vt
