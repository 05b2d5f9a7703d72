#pragma once

#include "platform/Published.h"

#include <QPixmap>
#include <QPointer>

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

namespace vt {

class MediaPlayerHost;

// A player's control bar: play/pause, the position as a slider and the time
// text. It keeps no playing state of its own: every 0.25 s and on each change
// of the player it shows what the player says. Used under an audio file's
// artwork and floating over a video; over a video it also has the mute button
// and the volume slider. Main thread.
class AudioControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderSteps = 10000;

    explicit AudioControlBar(QWidget* parent = nullptr);
    ~AudioControlBar() override;

    void setSymbols(std::function<QPixmap(const QString& name, int side)> symbols);
    void attach(MediaPlayerHost* player);
    void detach();
    void refresh();
    // The sound controls show and change the sound state handed in, which
    // lives with the catalog and is shared with the grid's; none removes them.
    void setSound(Published<bool>* muted, Published<float>* volume);

    QToolButton* muteButton() const { return m_mute; }
    QSlider* volumeSlider() const { return m_volume; }
    QSlider* slider() const { return m_slider; }
    QLabel* timeLabel() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void togglePlay();
    void seek(int value);
    void showPlaying(bool playing);
    void showMuted(bool muted);
    void place();

    QToolButton* m_button = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    QToolButton* m_mute = nullptr;
    QSlider* m_volume = nullptr;
    Published<bool>* m_muted = nullptr;
    Published<float>* m_soundVolume = nullptr;
    Subscription m_mutedWatch;
    Subscription m_volumeWatch;
    bool m_shownMuted = false;
    QPointer<MediaPlayerHost> m_player;
    QMetaObject::Connection m_status;
    QTimer m_refresh;
    std::function<QPixmap(const QString& name, int side)> m_symbols;
    bool m_playing = false;
};

} // namespace vt
