#pragma once

#include "find/ui/FindServices.h"
#include "platform/Published.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace vt {

class ImageLibrary;

// The find bar's search field. Every change of its text goes to the library
// at once; the library's text is shown only while the field is not being
// typed in. It serves the library's focus and clear requests once each, takes
// Tab through the window's stops, ignores Return, and walks back on Escape:
// closes the help, then empties the text, then hides the bar.
class FindSearchField : public QLineEdit {
    Q_OBJECT
public:
    FindSearchField(ImageLibrary& library, FindServices services, QWidget* parent = nullptr);

    // Whether the help is shown, and how to close it; set by the bar.
    std::function<bool()> helpShown;
    std::function<void()> closeHelp;

    // As when the field is made: the next update serves a focus request, an
    // old clear request is not served.
    void prepare();
    // Takes what changed in the library.
    void update();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeFocus();
    void escape();

    QPointer<ImageLibrary> m_library;
    FindServices m_services;
    int m_lastFocusRequest = 0;
    int m_lastClearRequest = 0;
    bool m_focusWhenInWindow = false;
    bool m_editing = false;
};

} // namespace vt
