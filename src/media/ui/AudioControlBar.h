#pragma once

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
// artwork and floating over a video. Main thread.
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

    QToolButton* playButton() const { return m_button; }
    QSlider* slider() const { return m_slider; }
    QLabel* timeLabel() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void togglePlay();
    void seek(int value);
    void showPlaying(bool playing);
    void place();

    QToolButton* m_button = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    QPointer<MediaPlayerHost> m_player;
    QMetaObject::Connection m_status;
    QTimer m_refresh;
    std::function<QPixmap(const QString& name, int side)> m_symbols;
    bool m_playing = false;
};

} // namespace vt
