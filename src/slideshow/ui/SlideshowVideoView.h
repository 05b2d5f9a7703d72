#pragma once

#include "slideshow/SlideshowSizing.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace vt {

class SlideshowQtPlayer;
class VideoSpinner;

// The playing video of one slideshow tile: the player's latest frame placed by
// the show's sizing and zoom, turned by the painter: the player's turn, then
// the user's quarter turns; aspect-fitted into the whole tile until the video
// reports its size. A loading indicator shows when the video is slow to start.
// Main thread.
class SlideshowVideoView : public QWidget {
    Q_OBJECT
public:
    explicit SlideshowVideoView(QWidget* parent = nullptr);
    ~SlideshowVideoView() override;

    void setPlayer(SlideshowQtPlayer* player);
    SlideshowQtPlayer* player() const { return m_player; }
    void setQuarterTurns(int turns);
    void setSizing(SlideshowSizing sizing, double zoom);
    // The rectangle the frame is drawn into; empty without a frame.
    QRectF videoRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<SlideshowQtPlayer> m_player;
    QMetaObject::Connection m_frames;
    VideoSpinner* m_spinner = nullptr;
    int m_quarterTurns = 0;
    SlideshowSizing m_sizing = SlideshowSizing::scaleToFit;
    double m_zoom = 1;
};

} // namespace vt
