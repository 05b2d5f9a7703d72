#pragma once

#include "media/MediaSurface.h"
#include "platform/Published.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace vt {

class AudioControlBar;
class AudioPlateView;
class MediaPlayerHost;
class VideoSpinner;

// The view at the centre of the media view: draws the one shown picture,
// fitted or at the user's zoom, pans a picture larger than the view, says
// "No Selection" when nothing is shown, and owns the media view's keyboard.
// For a video it draws the player's frames (turned as the catalog says) under
// floating controls; for an audio file it shows the audio plate. Main thread.
class FocusedImageView : public QWidget, public MediaSurface {
    Q_OBJECT
public:
    explicit FocusedImageView(QWidget* parent = nullptr);
    ~FocusedImageView() override;

    std::function<void(bool isRepeat)> onPrev;
    std::function<void(bool isRepeat)> onNext;
    std::function<void(int digit)> onDigit;
    std::function<void(int digit)> onRating;
    std::function<void()> onRenameKey;
    // Items the window adds to the right-click menu ("Open With"); enabled
    // unless a slideshow runs. Without it the view has no menu.
    std::function<void(QMenu& menu)> addOpenWithItems;
    // The application's symbols by name, for the players' bars and the audio plate.
    void setSymbols(std::function<QPixmap(const QString& name, int side)> symbols);
    // The sound of videos, shared with the grid's: the floating controls show
    // and change it, the player follows it. None takes the controls away.
    void setVideoSound(Published<bool>* muted, Published<float>* volume);

    // MediaSurface
    void setFullImage(std::optional<MediaPicture> picture) override;
    bool hasPicture() const override { return m_picture.has_value(); }
    void turnPicture(int quarterTurns) override;
    void setHasSubject(bool hasSubject) override;
    void setResetPanOnArrival(bool reset) override { m_resetPanOnArrival = reset; }
    void setNotice(const std::optional<QString>& text) override;
    void showPlayer(bool audio, bool play) override;
    void setPlayerSource(const PlayerSource& source) override;
    void setVideoTurns(int turns, const std::optional<VideoLayout>& layout) override;
    void setAudioArt(const std::optional<QImage>& art) override;
    void hideVideo() override;
    bool showingVideo() const override { return m_showingVideo; }
    int decodeSide() const override;

    // The window's play command.
    void togglePlayPause();

    // Zoom and pan.
    void zoomBy(double factor);
    void fit();
    std::optional<double> manualScale() const { return m_manualScale; }
    QPointF panOffset() const { return m_pan; }
    QRectF imageRect() const;
    bool pannable() const;
    bool hasSubject() const { return m_hasSubject; }
    const std::optional<MediaPicture>& picture() const { return m_picture; }

    // Pieces, for tests.
    MediaPlayerHost* player() const { return m_player; }
    VideoSpinner* spinner() const { return m_spinner; }
    AudioPlateView* audioPlate() const { return m_plate; }
    AudioControlBar* videoBar() const { return m_videoBar; }
    QLabel* noticeLabel() const { return m_notice; }
    // Where the video's picture lies in the view; empty while its shape is not known.
    QRectF videoRect() const;
    // How the latest frame, as the file stores it, is drawn into the view.
    QTransform videoTransform() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QKeyEvent* event, bool perform);
    void changed();
    void placeOverlays();
    std::optional<VideoLayout> shownVideoLayout() const;
    void updatePictureBounds();

    std::optional<MediaPicture> m_picture;
    std::optional<double> m_manualScale;
    QPointF m_pan;
    bool m_panning = false;
    QPointF m_lastMouse;
    std::optional<QPointF> m_pressedAt;
    bool m_hasSubject = false;
    bool m_resetPanOnArrival = false;
    bool m_showingVideo = false;
    int m_videoTurns = 0;
    std::optional<VideoLayout> m_videoLayout;
    QLabel* m_notice = nullptr;
    MediaPlayerHost* m_player = nullptr;
    VideoSpinner* m_spinner = nullptr;
    AudioPlateView* m_plate = nullptr;
    AudioControlBar* m_videoBar = nullptr;
    std::function<QPixmap(const QString& name, int side)> m_symbols;
};

} // namespace vt
