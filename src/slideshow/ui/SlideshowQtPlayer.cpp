#include "slideshow/ui/SlideshowQtPlayer.h"

#include "media/VideoOpen.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace vt {
namespace {

// The file is open and its streams are linked. Told to play before this, the
// GStreamer pipeline of a busy machine meets streams that are not linked yet
// and ends in an internal data stream error, or stays paused.
bool isReady(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        return true;
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::InvalidMedia:
        break;
    }
    return false;
}

} // namespace

SlideshowQtPlayer::SlideshowQtPlayer(bool muted, QObject* parent, VideoFramePictures::MakePicture makePicture)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_pictures(new VideoFramePictures(this, std::move(makePicture)))
    , m_muted(muted)
{
    m_audio->setMuted(muted);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_pictures->sink());
    connect(m_pictures, &VideoFramePictures::pictureMade, this, [this](const QImage& picture, int turns) {
        m_frame = picture;
        m_frameTurns = turns;
        Q_EMIT frameChanged();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &SlideshowQtPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_wantPlay && !m_ended && isReady(status)
            && m_player->playbackState() != QMediaPlayer::PlayingState) {
            m_player->play();
        }
        if (status == QMediaPlayer::EndOfMedia && !m_ended) {
            m_ended = true;
            Q_EMIT ended();
        } else if (status == QMediaPlayer::InvalidMedia && !m_ended) {
            m_ended = true;
            Q_EMIT failed();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError && !m_ended) {
            m_ended = true;
            Q_EMIT failed();
        }
    });
}

SlideshowQtPlayer::~SlideshowQtPlayer()
{
    m_player->stop();
}

void SlideshowQtPlayer::load(const QString& path)
{
    m_path = path;
    QPointer<SlideshowQtPlayer> self(this);
    VideoOpen::asset(path, this, [self, path](VideoOpen::LoadedAsset) {
        if (!self || self->m_path != path)
            return;
        self->m_player->setSource(QUrl::fromLocalFile(path));
        self->m_hasSource = true;
        // Shows the first frame; playing waits until the file is loaded.
        self->m_player->pause();
        Q_EMIT self->loaded();
    });
}

void SlideshowQtPlayer::play()
{
    m_wantPlay = true;
    if (m_hasSource && !m_ended && isReady(m_player->mediaStatus()))
        m_player->play();
}

void SlideshowQtPlayer::pause()
{
    m_wantPlay = false;
    if (m_hasSource && !m_ended)
        m_player->pause();
}

bool SlideshowQtPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

double SlideshowQtPlayer::position() const
{
    return m_player->position() / 1000.0;
}

double SlideshowQtPlayer::duration() const
{
    return m_player->duration() / 1000.0;
}

} // namespace vt
