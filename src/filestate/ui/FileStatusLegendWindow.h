#pragma once

#include <QPointer>
#include <QWidget>

namespace vt {

// The File Status Legend: one window for the whole run, made on first use;
// closing it only hides it, and the next show brings it back where it was.
// Main thread.
class FileStatusLegendWindow {
public:
    // Shows the window, making it first when needed, and brings it to the front.
    static QWidget* show();
    // The window, when it has been made.
    static QWidget* existing();

private:
    static QPointer<QWidget>& window();
};

} // namespace vt
