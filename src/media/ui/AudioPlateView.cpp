#include "media/ui/AudioPlateView.h"

#include "media/AudioPlateLayout.h"
#include "media/MediaWords.h"
#include "media/ui/AudioControlBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vt {

AudioPlateView::AudioPlateView(QWidget* parent)
    : QWidget(parent)
    , m_picture(new QLabel(this))
    , m_bar(new AudioControlBar(this))
{
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setFocusPolicy(Qt::NoFocus);
    setPicture(std::nullopt);
    place();
}

void AudioPlateView::setSymbols(std::function<QPixmap(const QString& name, int side)> symbols)
{
    m_symbols = symbols;
    m_bar->setSymbols(std::move(symbols));
    showPicture();
}

void AudioPlateView::setPicture(const std::optional<QImage>& picture)
{
    m_art = picture && !picture->isNull() ? picture : std::nullopt;
    showPicture();
}

void AudioPlateView::showPicture()
{
    if (m_art) {
        const QSize box = m_picture->size() * devicePixelRatioF();
        QPixmap pixmap
            = QPixmap::fromImage(m_art->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        m_picture->setPixmap(pixmap);
        m_picture->setAccessibleName(QString());
        return;
    }
    m_picture->setAccessibleName(MediaWords::audio());
    if (m_symbols)
        m_picture->setPixmap(m_symbols(QStringLiteral("music.note"), 160));
    else
        m_picture->setText(QStringLiteral("\u266A"));
}

void AudioPlateView::place()
{
    m_bar->setGeometry(AudioPlateLayout::barFrame(width(), height()).toRect());
    m_picture->setGeometry(AudioPlateLayout::pictureFrame(width(), height()).toRect());
}

void AudioPlateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    if (m_art)
        showPicture();
}

void AudioPlateView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x2b, 0x2b, 0x2b));
}

void AudioPlateView::mousePressEvent(QMouseEvent* event)
{
    // The plate takes no click of its own: the view beneath gets it.
    event->ignore();
}

} // namespace vt
