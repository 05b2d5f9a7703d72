/*
 * Plays one video file through QMediaPlayer and reports its course as loaded, then at most one
 * kind of outcome, ended or failed. A request to play is remembered and carried out once the media
 * status says the file is ready. A single-shot timer started with the source turns an opening that
 * takes too long into a failure. Pictures come from the video sink and are kept as the latest
 * frame.
 */
#include "slideshow/ui/SlideshowQtPlayer.h"

#include "media/VideoOpen.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace vt {
namespace {

// The file is open and its streams are linked. Told to play before this, the
// GStreamer pipeline of a busy machine meets streams that are not linked yet
// and ends in an internal data stream error, or stays paused.
bool isReady(QMediaPlayer::MediaStatus status)
{
    // With no default case, a compiler that checks enum switches can point out a status added
    // later. EndOfMedia counts as not ready, so a finished file is not started again.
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

SlideshowQtPlayer::SlideshowQtPlayer(bool muted, QObject* parent, VideoFramePictures::MakePicture makePicture,
    std::chrono::milliseconds openLimit)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_pictures(new VideoFramePictures(this, std::move(makePicture)))
    , m_openWatch(new QTimer(this))
    , m_muted(muted)
{
    m_openWatch->setSingleShot(true);
    m_openWatch->setInterval(openLimit);
    // The status is looked at again when the time is up, so a file that became ready just before
    // is not failed.
    connect(m_openWatch, &QTimer::timeout, this, [this] {
        if (!isReady(m_player->mediaStatus()))
            finish(Outcome::failed);
    });
    m_audio->setMuted(muted);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_pictures->sink());
    connect(m_pictures, &VideoFramePictures::pictureMade, this, [this](const QImage& picture, int turns) {
        // The picture and its turns are stored before the signal, so a slot that asks for the
        // frame gets the new one.
        m_frame = picture;
        m_frameTurns = turns;
        Q_EMIT frameChanged();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &SlideshowQtPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (isReady(status))
            m_openWatch->stop();
        // The status can move between buffering and buffered many times; testing the playback
        // state keeps play from being called again while already playing.
        if (m_wantPlay && !isFinished() && isReady(status)
            && m_player->playbackState() != QMediaPlayer::PlayingState) {
            m_player->play();
        }
        if (status == QMediaPlayer::EndOfMedia)
            finish(Outcome::ended);
        else if (status == QMediaPlayer::InvalidMedia)
            finish(Outcome::failed);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            finish(Outcome::failed);
    });
}

// The first outcome wins. A broken file can raise both InvalidMedia and an error, and the second
// call returns here.
void SlideshowQtPlayer::finish(Outcome outcome)
{
    if (m_outcome != Outcome::none)
        return;
    m_outcome = outcome;
    m_openWatch->stop();
    // Those who watch the player start at `loaded`: an outcome before it
    // (the player can refuse a file while its source is being set) waits for it.
    if (m_loadedTold)
        tellOutcome();
}

void SlideshowQtPlayer::tellOutcome()
{
    if (m_outcome == Outcome::ended)
        Q_EMIT ended();
    else if (m_outcome == Outcome::failed)
        Q_EMIT failed();
}

SlideshowQtPlayer::~SlideshowQtPlayer()
{
    // Stops playback while the audio output and the sink still exist; as children they are deleted
    // later, by the QObject destructor.
    m_player->stop();
}

void SlideshowQtPlayer::load(const QString& path)
{
    m_path = path;
    QPointer<SlideshowQtPlayer> self(this);
    VideoOpen::asset(path, this, [self, path](VideoOpen::LoadedAsset) {
        // A late answer for an older path is dropped: after load of a and then b, the answer for a
        // finds b in m_path.
        if (!self || self->m_path != path)
            return;
        self->m_player->setSource(QUrl::fromLocalFile(path));
        self->m_hasSource = true;
        self->m_openWatch->start();
        // Shows the first frame; playing waits until the file is loaded.
        self->m_player->pause();
        self->m_loadedTold = true;
        Q_EMIT self->loaded();
        // A slot of loaded may have deleted this player, so the guarded pointer is tested again
        // before it is used.
        if (self && self->isFinished())
            self->tellOutcome();
    });
}

void SlideshowQtPlayer::play()
{
    m_wantPlay = true;
    if (m_hasSource && !isFinished() && isReady(m_player->mediaStatus()))
        m_player->play();
}

void SlideshowQtPlayer::pause()
{
    // Withdraws a play that is still waiting for the file; otherwise the status handler would
    // start it later.
    m_wantPlay = false;
    if (m_hasSource && !isFinished())
        m_player->pause();
}

void SlideshowQtPlayer::setPictureBounds(const QSize& bounds)
{
    m_pictures->setBounds(bounds);
}

VideoFramePictures::Counts SlideshowQtPlayer::pictureCounts() const
{
    return m_pictures->counts();
}

bool SlideshowQtPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

double SlideshowQtPlayer::position() const
{
    // The player counts in milliseconds, so 1500 gives 1.5; dividing by a double keeps the
    // fraction.
    return m_player->position() / 1000.0;
}

double SlideshowQtPlayer::duration() const
{
    return m_player->duration() / 1000.0;
}

} // namespace vt
