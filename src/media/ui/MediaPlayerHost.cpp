#include "media/ui/MediaPlayerHost.h"

#include "platform/MainDelivery.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vt {

MediaPlayerHost::MediaPlayerHost(QObject* parent, After after, FrameImage frameImage)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audioOut(new QAudioOutput(this))
    , m_pictures(new VideoFramePictures(this, std::move(frameImage)))
    , m_after(std::move(after))
{
    if (!m_after)
        m_after = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            MainDelivery::after(delay, this, std::move(work));
        };
    m_player->setAudioOutput(m_audioOut);
    m_player->setVideoSink(m_pictures->sink());
    applyTaking();
    connect(m_pictures, &VideoFramePictures::pictureMade, this, &MediaPlayerHost::takeFrame);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this] {
        pausedStatusChanged();
        Q_EMIT stateChanged();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] {
        reopenReached();
        Q_EMIT stateChanged();
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayerHost::stateChanged);
    connect(m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable)
            mediaLoaded();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            mediaLoaded();
        Q_EMIT stateChanged();
    });
}

MediaPlayerHost::~MediaPlayerHost()
{
    m_player->stop();
}

// Only a video's frames are pictures.
void MediaPlayerHost::applyTaking()
{
    m_pictures->setTaking(m_active && !m_audio);
}

// The picture as the file stores it: the player's own turn is left to the
// view's painter.
void MediaPlayerHost::takeFrame(const QImage& picture, int turns)
{
    if (!m_active || m_audio)
        return;
    m_frame = picture;
    m_frameTurns = turns;
    reopenReached();
    Q_EMIT frameChanged();
}

void MediaPlayerHost::setPictureBounds(const QSize& bounds)
{
    m_pictures->setBounds(bounds);
}

void MediaPlayerHost::setSound(Published<bool>* muted, Published<float>* volume)
{
    m_mutedWatch.cancel();
    m_volumeWatch.cancel();
    m_videoMuted = false;
    m_videoVolume = 1;
    // Told before the value is stored: the value handed over is kept.
    if (muted)
        m_mutedWatch = muted->subscribe([this](const bool& value) {
            m_videoMuted = value;
            applySound();
        });
    if (volume)
        m_volumeWatch = volume->subscribe([this](const float& value) {
            m_videoVolume = std::clamp(value, 0.0f, 1.0f);
            applySound();
        });
    applySound();
}

void MediaPlayerHost::applySound()
{
    m_audioOut->setMuted(!m_audio && m_videoMuted);
    m_audioOut->setVolume(m_audio ? 1.0f : m_videoVolume);
}

void MediaPlayerHost::begin(bool audio, bool play)
{
    end();
    m_active = true;
    m_audio = audio;
    m_playWhenLoaded = play;
    applyTaking();
    applySound();
}

void MediaPlayerHost::setSource(const QString& path, std::optional<double> duration)
{
    if (!m_active)
        return;
    m_path = path;
    m_openedDuration = duration;
    m_player->setSource(QUrl::fromLocalFile(path));
    if (m_playWhenLoaded)
        m_player->play();
    else
        m_player->pause(); // shows the first frame
    Q_EMIT stateChanged();
}

void MediaPlayerHost::end()
{
    stopReleaseWait();
    m_player->stop();
    m_player->setSource(QUrl());
    m_active = false;
    applyTaking();
    m_path.clear();
    m_openedDuration.reset();
    m_frame = QImage();
    m_frameTurns = 0;
    m_releasedAt.reset();
    m_reopening = false;
    m_seekWhenLoaded.reset();
    Q_EMIT frameChanged();
    Q_EMIT stateChanged();
}

bool MediaPlayerHost::isPlaying() const
{
    return m_active && !m_releasedAt && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlayerHost::play()
{
    if (!m_active)
        return;
    if (m_releasedAt) {
        reopen(true);
        return;
    }
    if (m_path.isEmpty()) {
        m_playWhenLoaded = true;
        return;
    }
    m_player->play();
}

void MediaPlayerHost::pause()
{
    if (!m_active || m_releasedAt)
        return;
    if (m_path.isEmpty()) {
        m_playWhenLoaded = false;
        return;
    }
    m_player->pause();
}

void MediaPlayerHost::togglePlayPause()
{
    if (isPlaying())
        pause();
    else
        play();
}

double MediaPlayerHost::position() const
{
    if (m_releasedAt)
        return *m_releasedAt;
    return m_player->position() / 1000.0;
}

double MediaPlayerHost::duration() const
{
    if (m_releasedAt)
        return m_releasedDuration;
    const qint64 ms = m_player->duration();
    if (ms > 0)
        return ms / 1000.0;
    if (m_openedDuration && *m_openedDuration > 0)
        return *m_openedDuration;
    return std::numeric_limits<double>::quiet_NaN();
}

void MediaPlayerHost::seek(double seconds)
{
    if (!m_active || !std::isfinite(seconds))
        return;
    if (m_releasedAt) {
        if (m_reopening || std::abs(seconds - *m_releasedAt) <= 0.01)
            return;
        m_releasedAt = seconds;
        reopen(false);
        return;
    }
    m_player->setPosition(qint64(std::llround(seconds * 1000)));
}

// Paused with a file: the release waits its time; anything else calls it off.
void MediaPlayerHost::pausedStatusChanged()
{
    const bool paused = m_active && !m_audio && !m_path.isEmpty() && !m_releasedAt && !m_reopening
        && m_player->playbackState() == QMediaPlayer::PausedState;
    if (!paused)
        stopReleaseWait();
    else if (!m_releaseWaiting)
        startReleaseWait();
}

void MediaPlayerHost::startReleaseWait()
{
    const quint64 token = ++m_releaseToken;
    m_releaseWaiting = true;
    m_after(std::chrono::milliseconds(kReleaseMilliseconds), [this, token] {
        if (token != m_releaseToken)
            return;
        m_releaseWaiting = false;
        release();
    });
}

void MediaPlayerHost::stopReleaseWait()
{
    ++m_releaseToken;
    m_releaseWaiting = false;
}

void MediaPlayerHost::release()
{
    if (!m_active || m_audio || m_releasedAt || m_player->playbackState() != QMediaPlayer::PausedState)
        return;
    const qint64 length = m_player->duration();
    // Without a frame to keep or a fixed length there is nothing to stand in
    // yet: a slow drive may still be loading it, so the wait starts again.
    if (m_frame.isNull() || length <= 0) {
        startReleaseWait();
        return;
    }
    m_releasedDuration = length / 1000.0;
    m_releasedAt = m_player->position() / 1000.0;
    // The frame already on screen is the still: no file is written for it,
    // and the player's own frame goes with the file.
    m_player->stop();
    m_pictures->setTaking(false);
    applyTaking();
    m_player->setSource(QUrl());
    Q_EMIT stateChanged();
}

void MediaPlayerHost::reopen(bool playAfter)
{
    if (!m_releasedAt || m_reopening)
        return; // a second request while the file opens is dropped
    m_reopening = true;
    m_playWhenLoaded = playAfter;
    m_seekWhenLoaded = *m_releasedAt;
    m_player->setSource(QUrl::fromLocalFile(m_path));
    m_player->pause();
}

void MediaPlayerHost::mediaLoaded()
{
    if (!m_reopening || !m_seekWhenLoaded)
        return;
    // Sought again once the pipeline is ready: a seek right after opening may
    // be dropped. It plays only once it stands at the moment.
    m_player->setPosition(qint64(std::llround(*m_seekWhenLoaded * 1000)));
}

// The file opened again has reached the moment of the still: the video is
// back, playing or paused with a new wait before it is given up again.
void MediaPlayerHost::reopenReached()
{
    if (!m_reopening || !m_seekWhenLoaded)
        return;
    if (std::abs(m_player->position() / 1000.0 - *m_seekWhenLoaded) > 0.1)
        return;
    m_seekWhenLoaded.reset();
    m_releasedAt.reset();
    m_reopening = false;
    if (m_playWhenLoaded)
        m_player->play();
    else
        pausedStatusChanged();
    Q_EMIT stateChanged();
}

} // namespace vt
