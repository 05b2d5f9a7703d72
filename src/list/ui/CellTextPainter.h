#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

namespace vt {

// Draws a cell's one line of text left-aligned and centred in height, cut
// with an ellipsis at the right when it is wider than the cell: what
// QPainter::drawText draws after QFontMetrics::elidedText, from laid-out lines
// it keeps. A page of rows repeats many values (a camera, a type, a city), and
// each text is shaped once where the two calls shape it twice at every
// drawing. Texts of several lines or tabs, and right-to-left painters, are
// drawn by those two calls.
class CellTextPainter {
public:
    CellTextPainter();
    ~CellTextPainter();
    CellTextPainter(const CellTextPainter&) = delete;
    CellTextPainter& operator=(const CellTextPainter&) = delete;

    // With the painter's font and pen.
    void draw(QPainter& painter, const QRect& area, const QString& text);

    // How many texts were laid out (not found kept).
    int layouts() const { return m_layouts; }

    // Past this many kept texts of a font, all of them are let go.
    static constexpr int kKept = 2048;

private:
    struct Line {
        std::shared_ptr<QTextLayout> layout;
        double width = 0;
        double height = 0;
        // The text cut to the last width it did not fit in.
        int cutWidth = -1;
        QString cut;
    };
    Line& lineOf(const QString& text, const QPainter& painter);

    // The texts kept are of this font on a device of this resolution, in
    // this direction.
    QFont m_font;
    int m_dpi = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QHash<QString, Line> m_lines;
    int m_layouts = 0;
};

} // namespace vt
