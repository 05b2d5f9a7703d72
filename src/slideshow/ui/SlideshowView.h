#pragma once

#include "platform/Published.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace vt {

class SlideshowController;

// Draws the tiles of one viewport of a show: each tile's picture fitted
// inside its cell on the tile background, with the show's border between
// cells. Pictures are decoded off the main thread at the cell's pixel size;
// a decode that finishes after its tile moved on is dropped.
class SlideshowView : public QWidget {
    Q_OBJECT
public:
    SlideshowView(SlideshowController& show, int viewport = 0, QWidget* parent = nullptr);
    ~SlideshowView() override;

    // The cells of the viewport's tiles in widget coordinates, row by row.
    QList<QRect> cellRects() const;
    // The picture a tile shows now; null while none is decoded.
    QImage tileImage(int tile) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleSync();
    void sync();
    void decode(int tile, const QString& path, int maxPixel);

    QPointer<SlideshowController> m_show;
    const int m_viewport;
    Subscription m_changes;
    bool m_syncPending = false;
    struct Shown {
        QString path;
        int maxPixel = 0;
        QImage image;
        quint64 generation = 0;
    };
    QHash<int, Shown> m_shown;
    quint64 m_generation = 0;
};

} // namespace vt
