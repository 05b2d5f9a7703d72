#pragma once

#include <QLineEdit>

namespace vt {

// A text field of the Settings window: Tab and Shift+Tab move the focus, and a
// tab typed or pasted becomes a space, so no setting or vocabulary entry ever
// holds a tab.
class TablessLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TablessLineEdit(QWidget* parent = nullptr);

    static QString spaced(QString text);

protected:
    bool event(QEvent* event) override;
};

} // namespace vt
