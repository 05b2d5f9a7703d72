/*
 * Plays one video at a time inside a grid tile and emits tileChanged with the id of the tile to
 * repaint. play() makes the item the host and loads its file, each picture that arrives replaces
 * the stored frame, and stop() unloads the file and gives up the host. The frame count starts
 * again at zero with each load, and the spinner depends on it. Sound settings come from the
 * library, by subscription while the player exists and by a direct read at each play.
 */
#include "grid/ui/GridVideoController.h"

#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace vt {
namespace {

// An unknown volume root or file system type counts as not a network drive.
bool onNetworkDrive(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return false;
    const std::optional<QString> type = FileStateCheck::mountTableFSType(*root);
    return type && FileStateCheck::isNetworkFileSystem(*type);
}

} // namespace

GridVideoController::GridVideoController(
    ImageLibrary& library, QObject* parent, VideoFramePictures::MakePicture makePicture)
    : QObject(parent)
    , m_library(&library)
    , m_makePicture(std::move(makePicture))
{
    // Before the first play there is no audio output and a change is dropped here; play() reads
    // both settings again, so nothing is missed.
    m_muted = library.gridMuted.subscribe([this](const bool& muted) {
        if (m_audio)
            m_audio->setMuted(muted);
    });
    m_volume = library.gridVolume.subscribe([this](const float& volume) {
        if (m_audio)
            m_audio->setVolume(volume);
    });
    m_spinnerTimer.setSingleShot(true);
    m_spinnerTimer.setInterval(500);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        // The first frame does not stop the timer, so the frame count is checked here: a video
        // that showed a picture after 200 ms gets no spinner at 500 ms.
        if (m_host && m_frames == 0) {
            m_spinner = true;
            Q_EMIT tileChanged(*m_host);
        }
    });
}

// The player is made on the first play: most grids never play a video.
void GridVideoController::ensurePlayer()
{
    // The rest must run once, since it moves m_makePicture away and makes the connections. Bounds
    // set before the first play are handed over here.
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_pictures = new VideoFramePictures(this, std::move(m_makePicture));
    m_pictures->setBounds(m_pictureBounds);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_pictures->sink());
    connect(m_pictures, &VideoFramePictures::pictureMade, this, [this](const QImage& picture, int turns) {
        // stop() clears the host, so a picture arriving after it is dropped.
        if (!m_host)
            return;
        m_frame = picture;
        m_frameTurns = turns;
        ++m_frames;
        m_spinner = false;
        Q_EMIT tileChanged(*m_host);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            ended();
    });
}

GridVideoController::~GridVideoController()
{
    if (m_player)
        m_player->stop();
}

bool GridVideoController::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void GridVideoController::play(const QUuid& id, const QString& path, int quarterTurns)
{
    if (!m_library)
        return;
    ImageLibrary& library = *m_library;
    ensurePlayer();
    // A repeated call for the file already loaded leaves it as it is. Once the video has ended,
    // the call goes on and starts it again.
    if (m_host == id && m_loaded == path && !m_player->source().isEmpty() && !library.gridPlaybackEnded)
        return;
    if (m_host != id) {
        if (m_host)
            Q_EMIT tileChanged(*m_host);
        m_host = id;
        m_frame = QImage();
        m_frameTurns = 0;
    }
    m_pictures->setTaking(true);
    m_turns = quarterTurns;
    if (FileStateCheck::refusesOpen(path))
        return; // the tile holds the player but nothing is loaded
    m_loaded = path;
    m_audio->setMuted(library.gridMuted.get());
    m_audio->setVolume(library.gridVolume.get());
    library.gridPlaybackEnded = false;
    ++m_playToken;
    m_frames = 0;
    m_spinner = false;
    m_spinnerTimer.start();
    // A replay of the same file rewinds the loaded source instead of setting it again.
    if (m_player->source() == QUrl::fromLocalFile(path))
        m_player->setPosition(0);
    else
        m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
    Q_EMIT tileChanged(id);
}

void GridVideoController::setPictureBounds(const QSize& bounds)
{
    m_pictureBounds = bounds;
    if (m_pictures)
        m_pictures->setBounds(bounds);
}

std::optional<VideoFramePictures::Counts> GridVideoController::pictureCounts() const
{
    if (!m_pictures)
        return std::nullopt;
    return m_pictures->counts();
}

void GridVideoController::setQuarterTurns(int turns)
{
    if (turns == m_turns)
        return;
    m_turns = turns;
    // The turns are applied when the tile is painted, so the stored frame stays valid and a
    // repaint is enough.
    if (m_host)
        Q_EMIT tileChanged(*m_host);
}

void GridVideoController::stop()
{
    ++m_playToken;
    m_spinnerTimer.stop();
    m_spinner = false;
    if (m_library)
        m_library->gridPlaybackEnded = false;
    if (m_player) {
        m_pictures->setTaking(false);
        m_player->stop();
        // An empty source makes the player let go of the file, which stopping alone does not.
        m_player->setSource(QUrl());
    }
    m_loaded.clear();
    // The host is cleared before the signal, so a listener already finds hostID() empty and no
    // frame.
    const std::optional<QUuid> host = std::exchange(m_host, std::nullopt);
    m_frame = QImage();
    m_frameTurns = 0;
    m_frames = 0;
    if (host)
        Q_EMIT tileChanged(*host);
}

void GridVideoController::ended()
{
    // A file on a network drive is unloaded at its end. Otherwise the host and last frame stay,
    // and the flag lets play() restart the video.
    if (!m_loaded.isEmpty() && onNetworkDrive(m_loaded)) {
        stop();
        return;
    }
    if (m_library)
        m_library->gridPlaybackEnded = true;
}

} // namespace vt
