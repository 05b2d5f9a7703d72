#pragma once

#include <QMainWindow>

#include <functional>

namespace vt {

// A catalog's window as the document controller holds it. The controller has
// one made for each catalog through the factory the application hands it
// (CatalogDocumentController::makeWindow), so it knows nothing of the window's
// own folder.
class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // What the close button asks: whether the window may close now. The
    // controller answers (running the close questions); without an answer the
    // window closes.
    std::function<void()> closeRequested;

    // Places the window at a frame (outer frame, title bar included) inside the
    // screen's available area.
    virtual void placeAt(const QRect& frame) = 0;
    // Forgets the catalog before it goes; the window is then only torn down.
    virtual void detach() = 0;
};

} // namespace vt
