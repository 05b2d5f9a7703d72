#include "platform/PaintThreads.h"

#include <QImage>

namespace vt::PaintThreads {

void start()
{
    // Qt splits a smooth scaling of this size into more parts than its
    // painting has threads, so it makes all of them.
    QImage picture(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QImage scaled = picture.scaled(1023, 1023, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Q_UNUSED(scaled);
}

} // namespace vt::PaintThreads
