#pragma once

#include "platform/Published.h"
#include "platform/ui/VideoFramePictures.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace vt {

class ImageLibrary;

// The grid's one video player: plays the library's grid-playing item inside
// its tile. The player's frames are handed to the grid, which draws them over
// the tile's picture turned by the player's turn and the item's quarter turns.
class GridVideoController : public QObject {
    Q_OBJECT
public:
    // Without `makePicture` a frame becomes a picture through libswscale.
    explicit GridVideoController(
        ImageLibrary& library, QObject* parent = nullptr, VideoFramePictures::MakePicture makePicture = {});
    ~GridVideoController() override;

    // Plays the file in the item's tile; again from the start when it ended.
    void play(const QUuid& id, const QString& path, int quarterTurns);
    void stop();
    // An orientation edit of the playing item turns its picture at once.
    void setQuarterTurns(int turns);

    // The item whose tile holds the player; none when idle.
    std::optional<QUuid> hostID() const { return m_host; }
    // The latest frame as the file stores it, never turned, fitted inside the
    // picture bounds; null before the first.
    const QImage& frame() const { return m_frame; }
    // The size the tile draws the frames at, in device pixels, as the file
    // stores the picture; later frames are made at that size.
    void setPictureBounds(const QSize& bounds);
    // None before the first play.
    std::optional<VideoFramePictures::Counts> pictureCounts() const;
    // The clockwise quarter turns the player gives the frames.
    int frameTurns() const { return m_frameTurns; }
    // The catalog's turns of the item, beyond the player's.
    int quarterTurns() const { return m_turns; }
    // The video has not shown a frame 0.5 s after it was asked for.
    bool showsSpinner() const { return m_spinner; }
    bool isPlaying() const;
    // Frames received since the current file was loaded.
    int framesShown() const { return m_frames; }
    // None before the first play.
    QMediaPlayer* player() const { return m_player; }

Q_SIGNALS:
    // A new frame, the spinner or the host changed.
    void tileChanged(const QUuid& id);

private:
    void ensurePlayer();
    void ended();

    QPointer<ImageLibrary> m_library;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    VideoFramePictures* m_pictures = nullptr;
    VideoFramePictures::MakePicture m_makePicture;
    QSize m_pictureBounds;
    Subscription m_muted;
    Subscription m_volume;
    std::optional<QUuid> m_host;
    QString m_loaded;
    QImage m_frame;
    int m_frameTurns = 0;
    int m_turns = 0;
    int m_frames = 0;
    bool m_spinner = false;
    QTimer m_spinnerTimer;
    quint64 m_playToken = 0;
};

} // namespace vt
