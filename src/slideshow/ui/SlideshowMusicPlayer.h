#pragma once

#include "slideshow/SlideshowMusic.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace vt {

class SlideshowController;
class SlideshowQtPlayer;

// The background music of a show: the shown list's playable audio files, one
// after another and round again until the show stops, in shown order or
// shuffled once per show. It pauses while the show is paused or a video with
// sound plays, and goes on where it stopped. A track whose file may not be
// opened now ends the music for the show; a track that fails to play is
// skipped. Late loads of an earlier track or show are dropped. Main thread.
class SlideshowMusicPlayer : public QObject, public SlideshowMusic {
    Q_OBJECT
public:
    explicit SlideshowMusicPlayer(QObject* parent = nullptr);
    ~SlideshowMusicPlayer() override;

    // Whether a video with sound plays now; the show's videos answer it.
    std::function<bool(const SlideshowController&)> videoWithSoundPlaying;
    // Shuffles a random-order show's tracks; tests hand in their own.
    std::function<void(QStringList&)> shuffle;

    void startMusic(SlideshowController& show) override;
    void stopMusic(SlideshowController& show, const QString& reason) override;
    void applyMusicState(SlideshowController& show) override;
    void driveStopped(SlideshowController& show, const QString& prefix) override;

    const QStringList& musicList() const { return m_list; }
    SlideshowQtPlayer* player() const { return m_player.get(); }

private:
    void playMusicTrack(SlideshowController& show);
    void attach(SlideshowController& show, int showNumber);
    void dropObservers();

    std::shared_ptr<SlideshowQtPlayer> m_player;
    QList<QMetaObject::Connection> m_observers;
    QStringList m_list;
    int m_index = 0;
    int m_trackToken = 0;
};

} // namespace vt
