#pragma once

#include "platform/Published.h"
#include "platform/ui/VideoFramePictures.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace vt {

// The media view's player: plays a video or an audio file, keeps its latest
// frame for the view to draw, and gives up a video that stays paused: after
// 30 s its paused frame is kept as a still and the player lets the file go.
// The still looks like the paused video and its controls keep the position and
// the length; playing or moving the position opens the file again at the
// moment shown. Audio files are never given up. Main thread.
class MediaPlayerHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kReleaseMilliseconds = 30000;

    // Runs work on the main thread after the delay; tests hand in their own clock.
    using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
    // Makes the picture of a decoded frame; tests hand in a slow one.
    using FrameImage = VideoFramePictures::MakePicture;

    // Without `after` the wait runs on the main loop's timers; without
    // `frameImage` a frame becomes a picture through libswscale.
    explicit MediaPlayerHost(QObject* parent = nullptr, After after = {}, FrameImage frameImage = {});
    ~MediaPlayerHost() override;

    // The sound of videos, shared with the grid's: a video plays muted or at
    // the volume handed in, as they are now and later. An audio file always
    // plays unmuted at full volume. None: videos too.
    void setSound(Published<bool>* muted, Published<float>* volume);

    // An empty player for a video or an audio file; plays once a file is in.
    void begin(bool audio, bool play);
    // `duration` is the length the file's opening read, told until the player knows it.
    void setSource(const QString& path, std::optional<double> duration = std::nullopt);
    void end();

    bool isActive() const { return m_active; }
    bool isAudio() const { return m_audio; }
    bool isPlaying() const;
    void play();
    void pause();
    void togglePlayPause();
    double position() const; // seconds
    double duration() const; // seconds; NaN when not known
    // Moves to a moment; on a released video the file is opened again there, paused.
    void seek(double seconds);

    // The latest frame as the file stores it, never turned, fitted inside the
    // picture bounds; the still while released.
    const QImage& frame() const { return m_frame; }
    // The size the view draws the frames at, in device pixels, as the file
    // stores the picture; later frames are made at that size.
    void setPictureBounds(const QSize& bounds);
    VideoFramePictures::Counts pictureCounts() const { return m_pictures->counts(); }
    // The clockwise quarter turns the player gives the frames.
    int frameTurns() const { return m_frameTurns; }
    bool isReleased() const { return m_releasedAt.has_value(); }
    bool isReopening() const { return m_reopening; }
    QString path() const { return m_path; }

    QMediaPlayer* player() const { return m_player; }
    QAudioOutput* audioOutput() const { return m_audioOut; }
    // A paused video waits to be given up.
    bool isReleaseWaiting() const { return m_releaseWaiting; }

Q_SIGNALS:
    void frameChanged();
    // Playing state, position or duration changed.
    void stateChanged();

private:
    void startReleaseWait();
    void stopReleaseWait();
    void release();
    void reopen(bool playAfter);
    void pausedStatusChanged();
    void mediaLoaded();
    void reopenReached();
    void takeFrame(const QImage& picture, int turns);
    void applyTaking();
    void applySound();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audioOut = nullptr;
    VideoFramePictures* m_pictures = nullptr;
    After m_after;
    Subscription m_mutedWatch;
    Subscription m_volumeWatch;
    bool m_videoMuted = false;
    float m_videoVolume = 1;
    // Calls off a wait already handed to `after`.
    quint64 m_releaseToken = 0;
    bool m_releaseWaiting = false;
    QString m_path;
    std::optional<double> m_openedDuration;
    QImage m_frame;
    int m_frameTurns = 0;
    bool m_active = false;
    bool m_audio = false;
    bool m_playWhenLoaded = false;
    std::optional<double> m_releasedAt;
    double m_releasedDuration = 0;
    bool m_reopening = false;
    std::optional<double> m_seekWhenLoaded;
};

} // namespace vt
