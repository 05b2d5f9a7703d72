#pragma once

#include "library/ImageAsset.h"
#include "slideshow/SlideshowSizing.h"
#include "slideshow/SlideshowTilePlayer.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;
class SlideshowPhotoView;
class SlideshowVideoView;

// One tile of a running slideshow: its background, its picture or video, the
// marker of the active tile, the progress bar of a one-tile show's video and
// the metadata lines. The picture or video is made anew only when the tile's
// player, photo or still changes; everything else is drawn over it. Main thread.
class SlideshowTileCell : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor background = Qt::black;
        bool overlayShow = false;
        int overlayFields = 0;
        QColor overlayColour = Qt::white;
        Qt::Alignment alignment = Qt::AlignLeading;
        QString fontName;
        double fontSize = 11;
        SlideshowSizing sizing = SlideshowSizing::scaleToFit;
        double zoom = 1;
    };
    struct Content {
        std::optional<ImageAsset> asset;
        std::shared_ptr<SlideshowTilePlayer> player;
        std::optional<QString> photoPath;
        QImage still;
        std::optional<double> decodeMaxPixel;
        int turns = 0;
        bool showsProgressBar = false;
        bool isActive = false;
        double progress = 0;
        bool isPaused = false;
    };

    explicit SlideshowTileCell(QWidget* parent = nullptr);
    ~SlideshowTileCell() override;

    void set(const Content& content, const Look& look, const ImageLibrary* library);

    // The pieces, for tests and the look tool.
    SlideshowPhotoView* photoView() const { return m_photo; }
    bool barVisible() const { return m_barVisible; }
    bool isActive() const { return m_content.isActive; }
    QRectF mediaArea() const;
    // The lines drawn, in order: the rating as its stars.
    QStringList metadataLines() const;
    void revealBar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class Decor;
    struct Line {
        int field;
        QString text;
        bool wrap;
        bool flagged;
        bool rating;
        bool rejected;
    };
    QList<Line> buildLines() const;
    QFont overlayFont() const;
    double blockHeight(double width) const;
    void layoutMedia();
    void paintDecor(QPainter& painter);
    QRectF barRect() const;

    Content m_content;
    Look m_look;
    QPointer<const ImageLibrary> m_library;
    QList<Line> m_lines;
    SlideshowPhotoView* m_photo = nullptr;
    SlideshowVideoView* m_video = nullptr;
    Decor* m_decor = nullptr;
    bool m_barVisible = false;
    bool m_pointerOnBar = false;
    QTimer m_hide;
    QVariantAnimation m_barFade;
};

} // namespace vt
