#include "fileops/ui/DragOutEnd.h"

#include "library/ImageLibrary.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vt::DragOutEnd {

void after(ImageLibrary& library, QWidget* window, int session, Qt::DropAction done)
{
    QPointer<ImageLibrary> target(&library);
    QPointer<QWidget> shown(window);
    QTimer::singleShot(kDelayMilliseconds, &library, [target, shown, session, done] {
        if (shown) {
            shown->raise();
            shown->activateWindow();
        }
        if (target)
            target->endDragOut(session, int(done));
    });
}

} // namespace vt::DragOutEnd
