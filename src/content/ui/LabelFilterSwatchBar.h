#pragma once

#include "library/LabelSwatches.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace vt {

// One swatch: a 15-point rounded square in its label's colour, faded when the
// label is hidden, with a dash when only some of its items are hidden.
class LabelSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    LabelSwatchButton(int labelClass, QWidget* parent = nullptr);
    int labelClass() const { return m_class; }
    LabelSwatches::State state() const { return m_state; }
    void setState(LabelSwatches::State state);
    QSize sizeHint() const override;
    // The modifier keys of the click that was last let go.
    Qt::KeyboardModifiers clickModifiers() const { return m_modifiers; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_class;
    LabelSwatches::State m_state = LabelSwatches::State::on;
    Qt::KeyboardModifiers m_modifiers;
};

// The ten swatches of the toolbar, made again from the library's filter on
// every evaluation; a click hides or shows a label, an Alt-click shows that
// label alone or everything again.
class LabelFilterSwatchBar : public QWidget {
    Q_OBJECT
public:
    explicit LabelFilterSwatchBar(QWidget* parent = nullptr);

    void apply(const LabelSwatches::Bar& bar);
    const LabelSwatches::Bar& bar() const { return m_bar; }
    // Called with the class and whether Alt was held.
    std::function<void(int labelClass, bool alt)> onToggle;
    LabelSwatchButton* swatch(int labelClass) const;

private:
    LabelSwatches::Bar m_bar;
    QList<LabelSwatchButton*> m_swatches;
};

} // namespace vt
