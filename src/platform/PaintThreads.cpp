#include "platform/PaintThreads.h"

#include <QImage>
#include <QThread>

#include <algorithm>

namespace vt {

namespace {

void makeThem()
{
    // Qt splits a smooth scaling into a part for every 65,536 pixels, shared
    // with up to a thread a core: a part for each core makes all of them.
    const int parts = std::clamp(QThread::idealThreadCount(), 2, 64);
    QImage picture(1024, 64 * parts, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QImage scaled
        = picture.scaled(picture.width() - 1, picture.height() - 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Q_UNUSED(scaled);
}

} // namespace

PaintThreads::PaintThreads()
    : m_maker(&makeThem)
{
}

PaintThreads::~PaintThreads()
{
    m_maker.join();
}

} // namespace vt
