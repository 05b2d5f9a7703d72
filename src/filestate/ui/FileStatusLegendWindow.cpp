/*
 * Makes one top-level legend window on the first show() and reuses it afterwards through a
 * QPointer in a function's static. The QPointer turns null if the widget is destroyed, in which
 * case existing() gives null and the next show() builds a new window.
 */
#include "filestate/ui/FileStatusLegendWindow.h"

#include "filestate/FileStatusLegend.h"
#include "filestate/ui/FileStatusLegendView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vt {

QPointer<QWidget>& FileStatusLegendWindow::window()
{
    static QPointer<QWidget> made;
    return made;
}

QWidget* FileStatusLegendWindow::existing()
{
    return window().data();
}

QWidget* FileStatusLegendWindow::show()
{
    QPointer<QWidget>& made = window();
    if (!made) {
        // Titled, closable and resizable; no minimize button. Closing hides it.
        auto* legend = new QWidget(nullptr,
            Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
                | Qt::CustomizeWindowHint);
        legend->setObjectName(QStringLiteral("fileStatusLegendWindow"));
        legend->setWindowTitle(FileStatusLegend::title());
        auto* layout = new QVBoxLayout(legend);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new FileStatusLegendView(legend));
        legend->resize(640, 600);
        // The centre of the screen less that of the window is the window's top left corner: on a
        // free area of 1920 × 1080 at the origin, 959,539 less 319,299 gives 640,240.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            legend->move(screen->availableGeometry().center() - legend->rect().center());
        made = legend;
    }
    made->show();
    made->raise();
    made->activateWindow();
    return made;
}

} // namespace vt
