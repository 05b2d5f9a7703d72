#pragma once

#include "platform/Published.h"

#include <QWidget>

#include <optional>

namespace vt {

class ImageLibrary;

// The narrow strip shown in place of a hidden info pane: a click shows the pane
// again; its tab can be dragged up and down, and its place is kept per catalog.
class InfoPaneCollapsedStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 10;
    static constexpr int kTabHeight = 26;

    explicit InfoPaneCollapsedStrip(ImageLibrary& library, QWidget* parent = nullptr);

    // The tab's distance from the top as drawn: the stored offset kept within the strip.
    double drawnOffset() const;
    // The rectangle that takes the pointer for the tab.
    QRect tabRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double maxOffset() const;
    void showPane();

    ImageLibrary& m_library;
    Subscription m_watch;
    // The offset the tab had when the current drag began; none outside a drag.
    std::optional<double> m_dragStartOffset;
    double m_pressY = 0;
    bool m_pressOnTab = false;
};

} // namespace vt
