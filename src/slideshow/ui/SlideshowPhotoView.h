#pragma once

#include "slideshow/SlideshowSizing.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace vt {

// The picture of one slideshow tile: a photo, a document's or model's picture,
// or a video's held frame. A grid tile first decodes at its pixel bound, then
// again more sharply whenever the drawn size needs more pixels (in steps of
// 512, at most 4096 and the file's own size); a one-tile show decodes the
// whole picture once. Decodes run off the main thread; a result counts only
// while no newer load began. Main thread.
class SlideshowPhotoView : public QWidget {
    Q_OBJECT
public:
    explicit SlideshowPhotoView(QWidget* parent = nullptr);

    // A different path reloads; none clears the picture.
    void setPath(const std::optional<QString>& path);
    const std::optional<QString>& path() const { return m_path; }
    // Used by the next decode; none: the whole picture (a one-tile show).
    void setMaxPixel(std::optional<double> maxPixel) { m_maxPixel = maxPixel; }
    void setExtraTurns(int turns) { m_extraTurns = turns; }
    // A video's held frame, drawn as it is; no decode follows.
    void setDirectImage(const QImage& image);
    void setSizing(SlideshowSizing sizing, double zoom);

    const QImage& image() const { return m_image; }
    double decodedPixel() const { return m_decodedPixel; }
    std::optional<QSizeF> naturalSize() const { return m_naturalSize; }
    // Told each time a picture is applied; for tests and the look tool.
    std::function<void()> onPicture;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void decodeForCurrentSizing();
    double backingScale() const;

    std::optional<QString> m_path;
    std::optional<double> m_maxPixel;
    int m_extraTurns = 0;
    QImage m_image;
    QSizeF m_pointSize;
    quint64 m_loadToken = 0;
    SlideshowSizing m_sizing = SlideshowSizing::scaleToFit;
    double m_zoom = 1;
    std::optional<QSizeF> m_naturalSize;
    double m_decodedPixel = 0;
};

} // namespace vt
