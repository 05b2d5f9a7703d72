#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vt {

class AudioControlBar;

// What the media view shows for an audio file: its artwork, or a large music
// note without one, and the control bar beneath. Clicks outside the bar go
// through to the view beneath. Main thread.
class AudioPlateView : public QWidget {
    Q_OBJECT
public:
    explicit AudioPlateView(QWidget* parent = nullptr);

    // None shows the music note.
    void setPicture(const std::optional<QImage>& picture);
    bool showsArtwork() const { return m_art.has_value(); }
    AudioControlBar* bar() const { return m_bar; }
    QLabel* picture() const { return m_picture; }

    // The application's symbols by name; without them the plate and its bar
    // draw the style's own.
    void setSymbols(std::function<QPixmap(const QString& name, int side)> symbols);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    void showPicture();

    QLabel* m_picture = nullptr;
    AudioControlBar* m_bar = nullptr;
    std::optional<QImage> m_art;
    std::function<QPixmap(const QString& name, int side)> m_symbols;
};

} // namespace vt
