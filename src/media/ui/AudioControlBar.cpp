#include "media/ui/AudioControlBar.h"

#include "media/AudioPlateLayout.h"
#include "media/MediaWords.h"
#include "media/PlaybackClock.h"
#include "media/ui/MediaPlayerHost.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vt {

AudioControlBar::AudioControlBar(QWidget* parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_label(new QLabel(PlaybackClock::pair(0, 0), this))
    , m_mute(new QToolButton(this))
    , m_volume(new QSlider(Qt::Horizontal, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(MediaWords::playPauseTip());
    connect(m_button, &QToolButton::clicked, this, &AudioControlBar::togglePlay);
    m_slider->setRange(0, kSliderSteps);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setTracking(true);
    connect(m_slider, &QSlider::sliderMoved, this, &AudioControlBar::seek);
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Page steps from a click on the track move the position too.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            seek(m_slider->sliderPosition());
    });
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    m_label->setPalette(palette);
    showPlaying(false);
    m_mute->setAutoRaise(true);
    m_mute->setFocusPolicy(Qt::NoFocus);
    m_mute->hide();
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (m_muted)
            m_muted->set(!m_muted->get());
    });
    m_volume->setRange(0, 1000);
    m_volume->setFocusPolicy(Qt::NoFocus);
    m_volume->setToolTip(MediaWords::volume());
    m_volume->setAccessibleName(MediaWords::volume());
    m_volume->hide();
    // Set continuously while dragged, as the grid's slider does.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_soundVolume && std::abs(m_soundVolume->get() - value / 1000.0f) > 0.0005f)
            m_soundVolume->set(value / 1000.0f);
    });
    showMuted(false);
    m_refresh.setInterval(250);
    connect(&m_refresh, &QTimer::timeout, this, &AudioControlBar::refresh);
    place();
}

AudioControlBar::~AudioControlBar()
{
    detach();
}

void AudioControlBar::attach(MediaPlayerHost* player)
{
    detach();
    m_player = player;
    if (!player)
        return;
    m_status = connect(player, &MediaPlayerHost::stateChanged, this, &AudioControlBar::refresh);
    m_refresh.start();
    refresh();
}

void AudioControlBar::detach()
{
    m_refresh.stop();
    disconnect(m_status);
    m_player = nullptr;
}

void AudioControlBar::refresh()
{
    if (!m_player)
        return;
    showPlaying(m_player->isPlaying());
    const double p = m_player->position();
    const double d = m_player->duration();
    if (std::isfinite(d) && d > 0 && std::isfinite(p) && !m_slider->isSliderDown())
        m_slider->setValue(int(std::lround(std::clamp(p / d, 0.0, 1.0) * kSliderSteps)));
    m_label->setText(PlaybackClock::pair(p, d));
}

void AudioControlBar::setSound(Published<bool>* muted, Published<float>* volume)
{
    m_mutedWatch.cancel();
    m_volumeWatch.cancel();
    m_muted = muted;
    m_soundVolume = volume;
    const bool shown = muted && volume;
    m_mute->setVisible(shown);
    m_volume->setVisible(shown);
    if (shown) {
        // Told before the value is stored: what is shown is the value handed over.
        m_mutedWatch = muted->subscribe([this](const bool& value) { showMuted(value); });
        m_volumeWatch = volume->subscribe([this](const float& value) {
            const int step = int(std::lround(std::clamp(value, 0.0f, 1.0f) * 1000));
            if (m_volume->value() != step) {
                const QSignalBlocker quiet(m_volume);
                m_volume->setValue(step);
            }
        });
    }
    place();
}

void AudioControlBar::togglePlay()
{
    if (!m_player)
        return;
    m_player->togglePlayPause();
    refresh();
}

void AudioControlBar::seek(int value)
{
    if (!m_player)
        return;
    const double d = m_player->duration();
    if (!std::isfinite(d) || d <= 0)
        return;
    const double at = double(value) / kSliderSteps * d;
    m_player->seek(at);
    m_label->setText(PlaybackClock::pair(at, d));
}

void AudioControlBar::setSymbols(std::function<QPixmap(const QString& name, int side)> symbols)
{
    m_symbols = std::move(symbols);
    showPlaying(m_playing);
    showMuted(m_shownMuted);
}

void AudioControlBar::showPlaying(bool playing)
{
    m_playing = playing;
    if (m_symbols)
        m_button->setIcon(
            QIcon(m_symbols(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 15)));
    else
        m_button->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_button->setAccessibleName(playing ? MediaWords::pause() : MediaWords::play());
}

void AudioControlBar::showMuted(bool muted)
{
    m_shownMuted = muted;
    const QString symbol
        = muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
    if (m_symbols)
        m_mute->setIcon(QIcon(m_symbols(symbol, 15)));
    else
        m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    m_mute->setToolTip(muted ? MediaWords::unmute() : MediaWords::mute());
    m_mute->setAccessibleName(m_mute->toolTip());
}

void AudioControlBar::place()
{
    const AudioPlateLayout::BarParts parts
        = AudioPlateLayout::barParts(width(), height(), m_muted && m_soundVolume);
    m_button->setGeometry(parts.button.toRect());
    m_slider->setGeometry(parts.slider.toRect());
    m_label->setGeometry(parts.label.toRect());
    m_mute->setGeometry(parts.mute.toRect());
    m_volume->setGeometry(parts.volume.toRect());
}

void AudioControlBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void AudioControlBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, QColor(0, 0, 0, 90));
}

} // namespace vt
