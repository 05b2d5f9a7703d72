#pragma once

#include <QPushButton>

namespace vt {

// A push button that may be narrower than its title: the title then ends in
// "…" instead of pushing the controls beside it out of a narrow row. text()
// stays the whole title.
class ElidedPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidedPushButton(QWidget* parent = nullptr);

    // The title as drawn at the button's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vt
