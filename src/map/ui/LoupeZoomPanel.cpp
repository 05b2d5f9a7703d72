/*
 * Lays out one row of the panel, with an optional title, a zoom slider, a readout and a style
 * list, and reports changes through callbacks. The slider runs backwards: its value is the index
 * span minus the index. Dragging calls onLiveChange on each move and onCommit on release, while a
 * scroll step calls both at once. Values set through the row's own setters raise no callback.
 */
#include "map/ui/LoupeZoomPanel.h"

#include "map/MapWords.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace vt {

LoupeScrollSlider::LoupeScrollSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void LoupeScrollSlider::wheelEvent(QWheelEvent* event)
{
    // Accepted first, so the scroll ends here even when it yields no step.
    event->accept();
    if (!isEnabled())
        return;
    const int n = !event->pixelDelta().isNull() ? steps.precise(event->pixelDelta().y())
                                                : steps.wheel(event->angleDelta().y());
    if (n != 0 && onScrollStep)
        onScrollStep(n);
}

LoupeZoomPanel::LoupeZoomPanel(
    const QRect& frame, int stepCount, int initialIndex, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_indexSpan(stepCount - 1)
{
    setGeometry(frame);
    range = { 0, m_indexSpan };
    const int w = frame.width();
    const int h = frame.height();
    QFont small = font();
    small.setPixelSize(10);
    int x = 6;
    if (!title.isEmpty()) {
        m_title = new QLabel(title, this);
        QFont bold = small;
        bold.setWeight(QFont::DemiBold);
        m_title->setFont(bold);
        m_title->setForegroundRole(QPalette::PlaceholderText);
        m_title->setGeometry(6, (h - 12) / 2, 34, 12);
        x = 42;
    }
    m_slider = new LoupeScrollSlider(this);
    m_slider->setRange(0, m_indexSpan);
    // With 11 steps the span is 10, so index 3 sits at value 7 and index() returns 10 - 7 = 3. Set
    // before the signals are connected, it reports nothing.
    m_slider->setValue(m_indexSpan - initialIndex);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // The style names need a little more room than the slider.
    m_slider->setGeometry(x, 2, w - x - 156, h - 4);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->onScrollStep = [this](int n) { scrollStepped(n); };
    // A change while the handle is held is live only, and the release commits it. A change without
    // holding it, such as a page step, commits at once.
    connect(m_slider, &QSlider::valueChanged, this, [this] { sliderMoved(!m_slider->isSliderDown()); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderMoved(true); });

    m_readout = new QLabel(this);
    QFont digits = small;
    digits.setWeight(QFont::Medium);
    digits.setStyleHint(QFont::Monospace);
    m_readout->setFont(digits);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // In a titled row 344 wide, the slider spans 42 to 188, this label 190 to 240 and the style
    // list 244 to 342.
    m_readout->setGeometry(w - 154, (h - 14) / 2, 50, 14);

    m_style = new QComboBox(this);
    m_style->setFont(small);
    m_style->setFocusPolicy(Qt::NoFocus);
    // Carries no data, which is how styleSelection() tells it from a style.
    m_style->addItem(MapWords::followMain());
    const QList<MapStyle>& styles = MapKinds::allStyles();
    for (int i = 0; i < styles.size(); ++i)
        m_style->addItem(MapWords::styleName(i), MapKinds::rawValue(styles.at(i)));
    m_style->setGeometry(w - 100, 0, 98, h);
    // activated fires for the user's choice only, so setStyleSelection() does not call back.
    connect(m_style, &QComboBox::activated, this, [this] {
        if (onStyleChange)
            onStyleChange(styleSelection());
    });
}

int LoupeZoomPanel::index() const
{
    return m_indexSpan - m_slider->value();
}

void LoupeZoomPanel::setIndex(int index)
{
    // Otherwise valueChanged would lead back into sliderMoved(), which calls this method.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(m_indexSpan - index);
}

void LoupeZoomPanel::setReadout(const QString& text)
{
    m_readout->setText(text);
}

QString LoupeZoomPanel::readout() const
{
    return m_readout->text();
}

void LoupeZoomPanel::setStyleSelection(std::optional<MapStyle> style)
{
    int item = 0;
    if (style) {
        // A style missing from the list falls back to the first entry.
        const int found = m_style->findData(MapKinds::rawValue(*style));
        item = found < 0 ? 0 : found;
    }
    m_style->setCurrentIndex(item);
}

std::optional<MapStyle> LoupeZoomPanel::styleSelection() const
{
    const QVariant raw = m_style->currentData();
    return raw.typeId() == QMetaType::QString ? MapKinds::style(raw.toString()) : std::nullopt;
}

void LoupeZoomPanel::setRowEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_style->setEnabled(enabled);
    m_readout->setEnabled(enabled);
    if (m_title)
        m_title->setEnabled(enabled);
}

void LoupeZoomPanel::sliderMoved(bool final)
{
    // The track covers all steps but `range` may allow fewer; the handle is put back to an allowed
    // index before the callbacks hear of it.
    const int i = range.clamp(index());
    setIndex(i);
    if (onLiveChange)
        onLiveChange(i);
    if (final && onCommit)
        onCommit(i);
}

void LoupeZoomPanel::scrollStepped(int n)
{
    const int current = index();
    // A positive step lowers the index and so moves the handle towards the slider's high end. At
    // the limit of the range nothing changes and no callback runs.
    const int next = range.clamp(current - n);
    if (next == current)
        return;
    setIndex(next);
    if (onLiveChange)
        onLiveChange(next);
    if (onCommit)
        onCommit(next);
}

} // namespace vt
