#include "list/ui/CellTextPainter.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace vt {
namespace {

constexpr int kFlags = Qt::AlignVCenter | Qt::AlignLeft;

// What drawText lays out as one line of the text as it is: it turns returns
// and tabs into spaces, line breaks into lines, and 0x9c starts another
// length of the text.
bool oneLineAsItIs(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x9c || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

CellTextPainter::CellTextPainter() = default;
CellTextPainter::~CellTextPainter() = default;

CellTextPainter::Line& CellTextPainter::lineOf(const QString& text, const QPainter& painter)
{
    const QFont font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (font != m_font || dpi != m_dpi || direction != m_direction) {
        m_lines.clear();
        m_font = font;
        m_dpi = dpi;
        m_direction = direction;
    }
    const auto kept = m_lines.find(text);
    if (kept != m_lines.end())
        return *kept;
    if (m_lines.size() >= kKept)
        m_lines.clear();
    ++m_layouts;
    // Laid out as drawText lays out a line that is not wrapped; without
    // looking for places to break it, which drawText does at every drawing.
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    Line made;
    made.width = line.naturalTextWidth();
    // The line's own height, not rounded up as QTextLine::height() gives it.
    made.height = line.ascent() + line.descent();
    made.layout = std::move(layout);
    return *m_lines.insert(text, std::move(made));
}

void CellTextPainter::draw(QPainter& painter, const QRect& area, const QString& text)
{
    if (text.isEmpty())
        return;
    if (painter.layoutDirection() == Qt::RightToLeft || !oneLineAsItIs(text)) {
        painter.drawText(
            area, kFlags, QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, area.width()));
        return;
    }
    const Line* line = &lineOf(text, painter);
    if (line->width > area.width()) {
        Line& whole = m_lines[text];
        if (whole.cutWidth != area.width()) {
            whole.cut = QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, area.width());
            whole.cutWidth = area.width();
        }
        const QString cut = whole.cut;
        if (cut.isEmpty())
            return;
        line = &lineOf(cut, painter);
    }
    // Centred in height as drawText centres it.
    const double y = (area.height() - line->height) / 2;
    const QRectF bounds(area.x(), area.y() + y, line->width, line->height);
    const bool clip = !QRectF(area).contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line->layout->lineAt(0).draw(&painter, QPointF(area.x(), area.y() + y));
    if (clip)
        painter.restore();
}

} // namespace vt
