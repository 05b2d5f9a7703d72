#include "slideshow/ui/SlideshowPhotoView.h"

#include "slideshow/SlideshowDecodes.h"
#include "slideshow/SlideshowTileDecoders.h"
#include "slideshow/SlideshowTileGeometry.h"

#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace vt {

SlideshowPhotoView::SlideshowPhotoView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void SlideshowPhotoView::setPath(const std::optional<QString>& path)
{
    if (path == m_path)
        return;
    m_path = path;
    reload();
}

void SlideshowPhotoView::setDirectImage(const QImage& image)
{
    ++m_loadToken;
    if (m_path)
        setPath(std::nullopt);
    if (image.cacheKey() == m_image.cacheKey() && !image.isNull())
        return;
    m_image = image;
    m_pointSize = image.size();
    update();
}

void SlideshowPhotoView::setSizing(SlideshowSizing sizing, double zoom)
{
    if (sizing == m_sizing && zoom == m_zoom)
        return;
    m_sizing = sizing;
    m_zoom = zoom;
    update();
    if (m_maxPixel) {
        QPointer<SlideshowPhotoView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->decodeForCurrentSizing();
            },
            Qt::QueuedConnection);
    }
}

void SlideshowPhotoView::reload()
{
    m_image = QImage();
    m_pointSize = QSizeF();
    m_decodedPixel = 0;
    m_naturalSize.reset();
    update();
    if (!m_path)
        return;
    const quint64 token = ++m_loadToken;
    const QString path = *m_path;
    const int turns = m_extraTurns;
    if (!m_maxPixel) {
        SlideshowDecodes::run<std::optional<MediaPicture>>(
            this, [path, turns] { return SlideshowTileDecoders::decodeFullImage(path, turns); },
            [this, token](std::optional<MediaPicture> picture) {
                if (token != m_loadToken)
                    return;
                m_image = picture ? picture->image : QImage();
                m_pointSize = picture ? picture->pointSize : QSizeF();
                update();
                if (onPicture)
                    onPicture();
            });
        return;
    }
    const double bound = *m_maxPixel;
    struct Result {
        std::optional<QSizeF> natural;
        std::optional<MediaPicture> picture;
    };
    SlideshowDecodes::run<Result>(
        this,
        [path, bound, turns] {
            return Result { SlideshowTileDecoders::decodeNaturalSize(path),
                SlideshowTileDecoders::decodeTileImage(path, bound, turns) };
        },
        [this, token, bound, turns](Result result) {
            if (token != m_loadToken)
                return;
            m_image = result.picture ? result.picture->image : QImage();
            m_pointSize = result.picture ? result.picture->pointSize : QSizeF();
            m_decodedPixel = bound;
            if (result.natural) {
                QSizeF natural = *result.natural;
                if (turns & 1)
                    natural.transpose();
                m_naturalSize = natural;
            }
            update();
            if (onPicture)
                onPicture();
            decodeForCurrentSizing();
        });
}

double SlideshowPhotoView::backingScale() const
{
    const QWindow* window
        = windowHandle() ? windowHandle() : (this->window() ? this->window()->windowHandle() : nullptr);
    return window ? window->devicePixelRatio() : 2.0;
}

void SlideshowPhotoView::decodeForCurrentSizing()
{
    if (!m_path || !m_maxPixel || !m_naturalSize)
        return;
    const std::optional<double> target = SlideshowTileGeometry::sharpDecodePixel(
        *m_naturalSize, *m_maxPixel, size(), m_zoom, m_sizing, backingScale(), m_decodedPixel);
    if (!target)
        return;
    const quint64 token = ++m_loadToken;
    const QString path = *m_path;
    const int turns = m_extraTurns;
    const QSizeF display = SlideshowTileGeometry::stableSize(*m_naturalSize, *m_maxPixel);
    const double pixel = *target;
    SlideshowDecodes::run<std::optional<MediaPicture>>(
        this,
        [path, pixel, display, turns] {
            return SlideshowTileDecoders::decodeSharpImage(path, pixel, display, turns);
        },
        [this, token, pixel](std::optional<MediaPicture> picture) {
            if (token != m_loadToken || !picture)
                return;
            m_image = picture->image;
            m_pointSize = picture->pointSize;
            m_decodedPixel = pixel;
            update();
            if (onPicture)
                onPicture();
        });
}

void SlideshowPhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
    if (m_maxPixel)
        decodeForCurrentSizing();
}

void SlideshowPhotoView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || m_pointSize.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(SlideshowTileGeometry::rect(m_pointSize, QRectF(rect()), m_zoom, m_sizing), m_image);
}

} // namespace vt
