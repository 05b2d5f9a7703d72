#pragma once

#include "platform/ui/VideoFramePictures.h"
#include "slideshow/SlideshowTilePlayer.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace vt {

// A video or audio file played for a slideshow through Qt Multimedia: a tile's
// video (muted in a grid) or a track of the background music. The file's
// container is opened off the main thread before the player gets it. Keeps
// the latest video frame for the tile view, as the file stores it. Playing
// starts once the player has loaded the file, whenever it was asked for. Main
// thread.
class SlideshowQtPlayer : public QObject, public SlideshowTilePlayer {
    Q_OBJECT
public:
    // A file the player has neither opened nor refused this long after it was
    // given counts as refused: GStreamer can stall on a file it cannot play
    // without saying so, which would hold the show on it.
    static constexpr std::chrono::milliseconds kOpenLimit { 15000 };

    // Without `makePicture` a frame becomes a picture through libswscale.
    explicit SlideshowQtPlayer(bool muted, QObject* parent = nullptr,
        VideoFramePictures::MakePicture makePicture = {}, std::chrono::milliseconds openLimit = kOpenLimit);
    ~SlideshowQtPlayer() override;

    // Opens the file; `loaded` follows once the player has it, and `ended` or
    // `failed` come only after `loaded`.
    void load(const QString& path);
    QString path() const { return m_path; }
    bool hasSource() const { return m_hasSource; }

    void play() override;
    void pause() override;
    bool isPlaying() const;
    // Playing was asked for and not paused since.
    bool wantsToPlay() const { return m_wantPlay; }
    bool isMuted() const { return m_muted; }
    double position() const; // seconds
    double duration() const; // seconds; 0 when unknown

    // The latest frame, never turned, fitted inside the picture bounds.
    const QImage& frame() const { return m_frame; }
    // The size the tile draws the frames at, in device pixels, as the file
    // stores the picture; later frames are made at that size.
    void setPictureBounds(const QSize& bounds);
    VideoFramePictures::Counts pictureCounts() const;
    // Clockwise quarter turns the player gives the frames.
    int frameTurns() const { return m_frameTurns; }
    QMediaPlayer* player() const { return m_player; }
    // Played to its end or refused by the player.
    bool isFinished() const { return m_outcome != Outcome::none; }

Q_SIGNALS:
    void loaded();
    void frameChanged();
    void ended();
    void failed();
    void positionChanged();

private:
    enum class Outcome { none, ended, failed };
    void finish(Outcome outcome);
    void tellOutcome();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    VideoFramePictures* m_pictures = nullptr;
    QTimer* m_openWatch = nullptr;
    QString m_path;
    QImage m_frame;
    int m_frameTurns = 0;
    bool m_muted = false;
    bool m_wantPlay = false;
    bool m_hasSource = false;
    bool m_loadedTold = false;
    Outcome m_outcome = Outcome::none;
};

} // namespace vt
