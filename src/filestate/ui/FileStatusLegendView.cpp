/*
 * Builds the legend once, in the constructor: it takes the introduction and the rows from
 * FileStatusLegend and stacks them in one column inside a scroll area, each row a painted sample
 * beside its two texts. SampleTile paints from its own copy of the row. It takes the glyph from
 * the grid's badge() but the colour from badgeColour() here, so a colour changed in the grid has
 * to be changed here too.
 */
#include "filestate/ui/FileStatusLegendView.h"

#include "filestate/FileStatusLegend.h"
#include "grid/TileFileMarks.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vt {

namespace {

using FileStatusLegend::Colour;
using FileStatusLegend::Row;

// The palette is read at each call. A label keeps the colour it got when it was built, while a
// sample tile asks again at each paint.
QColor secondaryText()
{
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.6f);
    return c;
}

QColor badgeColour(Colour colour)
{
    // There is no default case, so a compiler can warn when a colour is added to the enum but not
    // here. clear leaves the switch and ends as transparent.
    switch (colour) {
    case Colour::red:
        return QColor(255, 69, 58);
    case Colour::orange:
        return QColor(255, 159, 10);
    case Colour::secondaryLabel:
        return secondaryText();
    case Colour::gray:
        return QColor(142, 142, 147);
    case Colour::blue:
        return QColor(10, 132, 255);
    case Colour::clear:
        break;
    }
    return Qt::transparent;
}

// The grid's own badge for the state a badge symbol stands for, so that the
// sample shows exactly what a tile shows.
std::optional<TileFileMarks::Badge> gridBadge(const QString& symbol)
{
    // Prefixes are compared so that variants such as "trash.fill" reach the same state. At most
    // one field is set; an unknown symbol leaves the state at its defaults, and badge() decides
    // what that gives.
    TileFileMarks::State state;
    if (symbol.startsWith(QLatin1String("arrow.left.arrow.right")))
        state.changed = true;
    else if (symbol.startsWith(QLatin1String("exclamationmark.triangle")))
        state.missing = true;
    else if (symbol.startsWith(QLatin1String("pencil")))
        state.note = FileNote::Kind::changed;
    else if (symbol.startsWith(QLatin1String("trash")))
        state.note = FileNote::Kind::inTrash;
    else if (symbol.startsWith(QLatin1String("externaldrive")))
        state.note = FileNote::Kind::offline;
    else if (symbol.startsWith(QLatin1String("cloud")))
        state.note = FileNote::Kind::cloudOnly;
    return TileFileMarks::badge(state);
}

// One sample item of 64 × 64: a placeholder picture, the badge, the red border
// and the selection ring just inside it.
class SampleTile : public QWidget {
public:
    SampleTile(const Row& row, QWidget* parent)
        : QWidget(parent)
        , m_row(row)
    {
        setFixedSize(64, 64);
        // The tile has no name of its own because the row widget carries the combined text.
        setAccessibleName(QString());
        // Mouse events pass to the widget beneath, so the sample cannot be clicked like a real
        // tile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("sampleTile"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The order matters, as later shapes cover earlier ones: picture, badge, red border,
        // selection ring.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(rect());
        const QRectF picture = tile.adjusted(6, 6, -6, -6);
        QLinearGradient fill(picture.topLeft(), picture.bottomLeft());
        QColor top(128, 128, 128), bottom(128, 128, 128);
        top.setAlphaF(0.55f);
        bottom.setAlphaF(0.3f);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        // save() and restore() limit the opacity to the picture, so the badge, border and ring of
        // a dimmed row keep their full strength.
        p.save();
        p.setOpacity(m_row.dimmed ? 0.45 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(picture, 6, 6);
        p.restore();
        if (m_row.symbol) {
            // QRectF's right() is x plus width, here 64, so the badge runs from 64 - 9 - 19 = 36
            // to 55 across and from 9 to 28 down, 9 pixels from both edges.
            const QRectF badge(tile.right() - 9 - 19, tile.top() + 9, 19, 19);
            QColor back = palette().color(QPalette::Window);
            back.setAlphaF(0.85f);
            p.setPen(Qt::NoPen);
            p.setBrush(back);
            p.drawRoundedRect(badge, 4, 4);
            // The backing square is drawn for any symbol, the glyph only when the grid has a badge
            // for it.
            if (const std::optional<TileFileMarks::Badge> mark = gridBadge(*m_row.symbol)) {
                QFont font = this->font();
                font.setPixelSize(13);
                font.setWeight(QFont::DemiBold);
                p.setFont(font);
                p.setPen(badgeColour(m_row.colour));
                p.drawText(badge, Qt::AlignCenter, mark->glyph);
            }
        }
        if (m_row.border) {
            // After a badge its fill brush is still set and would paint over the picture.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(badgeColour(Colour::red), 3));
            // A pen is centred on its path: 3 wide at an inset of 1.5, it covers 0 to 3 and is not
            // clipped at the widget's edge.
            p.drawRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        }
        if (m_row.selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            // At an inset of 4 the 2 wide ring covers 3 to 5, against the inner edge of the border
            // and clear of the picture, which starts at 6.
            p.drawRoundedRect(tile.adjusted(4, 4, -4, -4), 6, 6);
        }
    }

private:
    Row m_row;
};

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* secondary(const QString& text, QWidget* parent)
{
    QLabel* label = wrapped(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the role a QLabel draws its text with, so only this label's text changes.
    palette.setColor(QPalette::WindowText, secondaryText());
    label->setPalette(palette);
    return label;
}

} // namespace

FileStatusLegendView::FileStatusLegendView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("fileStatusLegend"));
    setMinimumSize(480, 360);
    // Lets the content follow the width of the view, so that the labels wrap anew when it is
    // resized. With the horizontal bar off, content of a fixed width could be cut off at the side.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(secondary(FileStatusLegend::introduction(), content));
    for (const Row& row : FileStatusLegend::rows()) {
        auto* line = new QWidget(content);
        line->setObjectName(QStringLiteral("legendRow"));
        // One element for assistive tools, its texts combined.
        line->setAccessibleName(row.words + QStringLiteral(". ") + row.what);
        auto* across = new QHBoxLayout(line);
        across->setContentsMargins(0, 0, 0, 0);
        across->setSpacing(14);
        // Stretch 0 and the top alignment keep the sample at its size beside the first line of a
        // long text; the texts get the remaining width through their stretch of 1.
        across->addWidget(new SampleTile(row, line), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel* title = wrapped(row.words, line);
        title->setObjectName(QStringLiteral("legendWords"));
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        texts->addWidget(title);
        texts->addWidget(secondary(row.what, line));
        across->addLayout(texts, 1);
        column->addWidget(line);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        column->addWidget(divider);
    }
    // Takes up spare height in a tall window, which would otherwise be spread between the rows.
    column->addStretch(1);
    // Comes last because QScrollArea needs the content's layout to be in place first; it also
    // takes ownership of the content.
    setWidget(content);
}

} // namespace vt
