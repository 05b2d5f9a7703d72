/*
 * Draws one slideshow tile in three layers: the cell itself paints the background, a photo or
 * video child view fills the media area, and a transparent Decor child on top paints the progress
 * bar, metadata lines and active marker. `set` is the way in: it stores the content and look,
 * builds the text lines, switches the media view if the media changed, then lays out and repaints.
 * The layout depends on the lines, because the height of the text block decides the media area,
 * and the bar is placed inside that area. Pointer moves and pause changes drive one fade
 * animation, whose current value paintDecor reads as the bar's opacity.
 */
#include "slideshow/ui/SlideshowTileCell.h"

#include "infopane/ui/EditRows.h"
#include "library/ImageLibrary.h"
#include "slideshow/SlideshowMetaText.h"
#include "slideshow/SlideshowOverlayField.h"
#include "slideshow/SlideshowTextTint.h"
#include "slideshow/ui/SlideshowPhotoView.h"
#include "slideshow/ui/SlideshowQtPlayer.h"
#include "slideshow/ui/SlideshowVideoView.h"

#include "capture/GPSFacts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vt {
namespace {

// Margins of the text block in pixels: kPadX on the left and right, kPadY above the first line and
// below the last. kLineSpacing goes between lines, not after the last one.
constexpr double kPadX = 6;
constexpr double kPadY = 3;
constexpr double kLineSpacing = 1;

// Reduces an alignment to a single horizontal flag, so that paintDecor can compare it with == and
// combine it with a vertical or wrap flag. Without a centre or right flag the result is left.
int flagsOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

// The layer drawn over the picture: marker, bar and metadata text.
class SlideshowTileCell::Decor : public QWidget {
public:
    explicit Decor(SlideshowTileCell* cell)
        : QWidget(cell)
        , m_cell(cell)
    {
        // Decor covers the whole tile and lies on top, so without this it would take the pointer
        // moves that mouseMoveEvent of the cell needs to reveal the bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Decor's geometry is the cell's whole rect, so cell coordinates such as mediaArea and
        // barRect can be used unchanged with this painter.
        m_cell->paintDecor(painter);
    }

private:
    SlideshowTileCell* m_cell;
};

SlideshowTileCell::SlideshowTileCell(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, moves would arrive only while a mouse button is held, and the bar would
    // not appear on a plain hover.
    setMouseTracking(true);
    m_photo = new SlideshowPhotoView(this);
    m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video = new SlideshowVideoView(this);
    m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    m_decor = new Decor(this);
    m_hide.setSingleShot(true);
    m_hide.setInterval(2000);
    connect(&m_hide, &QTimer::timeout, this, [this] {
        // A pointer resting on the bar keeps it shown. The timer is single-shot, so the next
        // pointer move has to start it again through revealBar.
        if (m_pointerOnBar)
            return;
        m_barVisible = false;
        m_barFade.stop();
        // Each fade starts from the opacity reached so far, so turning round halfway causes no
        // jump: a fade-in stopped at 0.4 goes back from 0.4, not from 1.
        m_barFade.setStartValue(
            m_barFade.currentValue().isValid() ? m_barFade.currentValue() : QVariant(1.0));
        m_barFade.setEndValue(m_content.isPaused ? 1.0 : 0.0);
        m_barFade.start();
    });
    m_barFade.setDuration(250);
    m_barFade.setEasingCurve(QEasingCurve::InOutQuad);
    m_barFade.setStartValue(0.0);
    m_barFade.setEndValue(0.0);
    // A fade step repaints just the Decor layer; the views below it are not asked for a new
    // picture.
    connect(&m_barFade, &QVariantAnimation::valueChanged, m_decor, qOverload<>(&QWidget::update));
}

SlideshowTileCell::~SlideshowTileCell() = default;

void SlideshowTileCell::set(const Content& content, const Look& look, const ImageLibrary* library)
{
    // This has to be worked out before m_content is overwritten. Copies of one QImage share their
    // cacheKey, so passing the same still again does not count as a change, and neither do new
    // progress, text or marker values.
    const bool mediaChanged = content.player != m_content.player || content.photoPath != m_content.photoPath
        || content.still.cacheKey() != m_content.still.cacheKey();
    const bool pauseChanged = content.isPaused != m_content.isPaused;
    m_content = content;
    m_look = look;
    m_library = library;
    // buildLines reads m_content, m_look and m_library, so all three are assigned first.
    // layoutMedia further down in turn needs the finished lines.
    m_lines = m_look.overlayShow ? buildLines() : QList<Line>();

    // Null both for a tile without a player and for a player of another type; either way the tile
    // falls back to its still or photo.
    auto* player = dynamic_cast<SlideshowQtPlayer*>(content.player.get());
    m_photo->setSizing(look.sizing, look.zoom);
    m_video->setSizing(look.sizing, look.zoom);
    m_photo->setMaxPixel(content.decodeMaxPixel);
    m_photo->setExtraTurns(content.turns);
    m_video->setQuarterTurns(content.turns);
    if (mediaChanged) {
        if (player) {
            m_photo->setPath(std::nullopt);
            m_photo->setDirectImage(QImage());
            m_video->setPlayer(player);
            m_video->show();
            m_photo->hide();
        } else {
            m_video->setPlayer(nullptr);
            m_video->hide();
            m_photo->show();
            // A still wins over a photo path. With neither, both sources are cleared so that the
            // former picture does not stay.
            if (!content.still.isNull())
                m_photo->setDirectImage(content.still);
            else if (content.photoPath)
                m_photo->setPath(content.photoPath);
            else {
                m_photo->setPath(std::nullopt);
                m_photo->setDirectImage(QImage());
            }
        }
    }
    if (pauseChanged) {
        m_barFade.stop();
        m_barFade.setStartValue(
            m_barFade.currentValue().isValid() ? m_barFade.currentValue() : QVariant(0.0));
        // On resuming, the bar fades out unless it is still marked visible from a pointer move; on
        // pausing, it fades in.
        m_barFade.setEndValue(content.isPaused || m_barVisible ? 1.0 : 0.0);
        m_barFade.start();
    }
    // Needed even when the media is unchanged, since new lines or another font change the height
    // of the text block and so the media area.
    layoutMedia();
    update();
    m_decor->update();
}

QFont SlideshowTileCell::overlayFont() const
{
    QFont font = m_look.fontName.isEmpty() ? QApplication::font() : QFont(m_look.fontName);
    // QFont needs a pixel size above zero, so a font size that rounds to 0, such as 0.4, becomes
    // 1.
    font.setPixelSize(std::max(1, int(std::lround(m_look.fontSize))));
    font.setWeight(QFont::Normal);
    return font;
}

QList<SlideshowTileCell::Line> SlideshowTileCell::buildLines() const
{
    QList<Line> lines;
    // The library's current record of the item, so edits show while the show runs.
    std::optional<ImageAsset> item = m_content.asset;
    if (item && m_library) {
        for (const ImageAsset& current : m_library->assets.get())
            if (current.id() == item->id()) {
                // Matched by id. If the library no longer holds the item, or is itself gone, the
                // copy that came with the content is used.
                item = current;
                break;
            }
    }
    // Points into the local `item`, which must therefore outlive the loop; the lines themselves
    // keep no pointer to it.
    const ImageAsset* a = item ? &*item : nullptr;
    const ExtendedMetadata* ext = a ? a->extendedMetadata() : nullptr;
    const SlideshowOverlayField fields { m_look.overlayFields };
    for (const SlideshowOverlayField::Row& row : SlideshowOverlayField::ordered()) {
        if (!fields.contains(row.field))
            continue;
        // A chosen field gets its line even if its text turns out empty, so the rows keep their
        // order and place from item to item.
        Line line { row.field, {}, row.wrap, false, false, false };
        if (row.field == SlideshowOverlayField::rating) {
            // The library's effective rating comes first and the rating in the file's metadata
            // second. A rating of -1 means rejected, and an item without a rating is not rejected.
            std::optional<qint64> rating = a && m_library ? m_library->effectiveRating(*a) : std::nullopt;
            if (!rating && ext)
                rating = ext->rating();
            line.rating = true;
            line.rejected = rating == -1;
            line.text = SlideshowTextTint::stars(rating);
        } else {
            line.text = SlideshowMetaText::line(row.field, a, ext, m_library.data());
            line.flagged = row.field == SlideshowOverlayField::gpsInfo && a && m_library
                && GPSFacts::fixFlagged(*a, m_library->gpsFlagIgnoredModels());
        }
        lines << line;
    }
    return lines;
}

QStringList SlideshowTileCell::metadataLines() const
{
    QStringList texts;
    for (const Line& line : m_lines)
        texts << line.text;
    return texts;
}

// Measures the text block as paintDecor draws it, so a change to padding, wrapping or spacing must
// be made in both. Three single lines of 14 px give 6 + 3 * 14 + 2 * 1 = 50. With the overlay off
// the height is 0 and the media may fill the tile.
double SlideshowTileCell::blockHeight(double width) const
{
    if (!m_look.overlayShow || m_lines.isEmpty())
        return m_look.overlayShow ? 2 * kPadY : 0;
    const QFontMetricsF metrics(overlayFont());
    const double textWidth = std::max(1.0, width - 2 * kPadX);
    double height = 2 * kPadY;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        // An empty line is measured as a space, as in paintDecor, so that it still takes up its
        // row.
        const QString text = line.text.isEmpty() ? QStringLiteral(" ") : line.text;
        if (line.wrap)
            height += metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text).height();
        else
            height += metrics.height();
        if (i > 0)
            height += kLineSpacing;
    }
    return height;
}

// Keeps the text block's height free above the media as well as below it, which centres the
// picture. With a height of 300 and a block of 40, the media is 220 high and runs from 40 to 260.
// The media gets at least 0.4 of the tile: at a height of 100 it is 40 high, not 20, and the text
// below may run past the edge.
QRectF SlideshowTileCell::mediaArea() const
{
    const double block = blockHeight(width());
    const double h = height();
    const double media = std::max(0.4 * h, h - 2 * block);
    return QRectF(0, block, width(), media);
}

void SlideshowTileCell::layoutMedia()
{
    const QRect area = mediaArea().toAlignedRect().intersected(rect());
    m_photo->setGeometry(QRectF(mediaArea()).toRect());
    m_video->setGeometry(QRectF(mediaArea()).toRect());
    Q_UNUSED(area);
    m_decor->setGeometry(rect());
    // Keeps the bar, text and marker above both media views.
    m_decor->raise();
}

void SlideshowTileCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Wrapped lines change their height with the width, so the media area is computed anew on each
    // resize.
    layoutMedia();
}

// A track 4 px high, 14 px in from the sides and ending 12 px above the foot of the media area.
// For a width of 400 and a foot at 260 it starts at (14, 244) and is 372 wide.
QRectF SlideshowTileCell::barRect() const
{
    const QRectF area = mediaArea();
    return QRectF(area.left() + 14, area.bottom() - 12 - 4, std::max(0.0, area.width() - 28), 4);
}

void SlideshowTileCell::revealBar()
{
    m_barVisible = true;
    m_hide.stop();
    // Pointer moves come in quick succession. A fade already heading for 1 is left alone, or each
    // move would start its 250 ms afresh.
    if (m_barFade.endValue().toDouble() != 1.0) {
        m_barFade.stop();
        m_barFade.setStartValue(
            m_barFade.currentValue().isValid() ? m_barFade.currentValue() : QVariant(0.0));
        m_barFade.setEndValue(1.0);
        m_barFade.start();
    }
    // While paused the bar stays, so no hide timer is started.
    if (m_content.isPaused)
        return;
    m_hide.start();
}

void SlideshowTileCell::mouseMoveEvent(QMouseEvent* event)
{
    // The zone that counts as the bar is larger than the track: it spans the full width and the
    // lowest 20 px of the media area.
    const QRectF padded = barRect().adjusted(-14, -4, 14, 12);
    const bool onBar = m_content.showsProgressBar && m_content.player && padded.contains(event->position());
    if (onBar && !m_pointerOnBar) {
        m_pointerOnBar = true;
        m_barVisible = true;
        m_hide.stop();
    } else if (!onBar && m_pointerOnBar) {
        m_pointerOnBar = false;
    }
    revealBar();
    QWidget::mouseMoveEvent(event);
}

void SlideshowTileCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_look.background);
}

void SlideshowTileCell::paintDecor(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Cuts off text that runs below the tile when the media area is held at its minimum height.
    painter.setClipRect(rect());
    if (m_content.showsProgressBar && m_content.player) {
        const double opacity = m_content.isPaused ? 1.0 : m_barFade.currentValue().toDouble();
        if (opacity > 0) {
            const QRectF track = barRect();
            painter.setOpacity(opacity);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, int(0.22 * 255)));
            painter.drawRoundedRect(track, 2, 2);
            QRectF fill = track;
            // The filled part grows from the left: a progress of 0.25 on a 372 px track gives 93
            // px.
            fill.setWidth(std::max(0.0, m_content.progress * track.width()));
            painter.setBrush(QColor(255, 255, 255, int(0.9 * 255)));
            painter.drawRoundedRect(fill, 2, 2);
            // The text and the marker that follow must not inherit the bar's opacity.
            painter.setOpacity(1);
        }
    }
    if (m_look.overlayShow) {
        const QFont font = overlayFont();
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QColor tint = SlideshowTextTint::tint(
            m_content.asset ? m_content.asset->label() : std::nullopt, m_look.overlayColour);
        const int align = flagsOf(m_look.alignment);
        double y = mediaArea().bottom() + kPadY;
        const double textWidth = std::max(1.0, width() - 2 * kPadX);
        for (int i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines.at(i);
            if (i > 0)
                y += kLineSpacing;
            painter.setPen(line.flagged ? QColor(Qt::red) : tint);
            if (line.rating) {
                // The stars and the rejected box are placed as one group. With a font size of 10
                // the box is 8 and the gap 3, so stars 50 wide make a total of 61; centred in a
                // tile of 200, the group starts at 69.5.
                const double box = 0.8 * m_look.fontSize;
                const double gap = 0.3 * m_look.fontSize;
                const double starsWidth = metrics.horizontalAdvance(line.text);
                const double total = starsWidth + gap + box;
                double x = kPadX;
                if (align == Qt::AlignHCenter)
                    x = (width() - total) / 2;
                else if (align == Qt::AlignRight)
                    x = width() - kPadX - total;
                painter.drawText(QRectF(x, y, starsWidth + 1, metrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, line.text);
                RejectedBox::paint(painter, QRectF(x + starsWidth + gap, y, box, metrics.height()), box,
                    line.rejected, tint);
                y += metrics.height();
                continue;
            }
            const QString text = line.text.isEmpty() ? QStringLiteral(" ") : line.text;
            if (line.wrap) {
                const QRectF box = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text);
                painter.drawText(QRectF(kPadX, y, textWidth, box.height()), align | Qt::TextWordWrap, text);
                y += box.height();
            } else {
                // Eliding in the middle keeps both the start and the end of a long line, such as a
                // file name with its extension.
                painter.drawText(QRectF(kPadX, y, textWidth, metrics.height()), align | Qt::AlignVCenter,
                    metrics.elidedText(text, Qt::ElideMiddle, textWidth));
                y += metrics.height();
            }
        }
    }
    if (m_content.isActive) {
        QPen pen(QColor::fromRgbF(0.4f, 0.46f, 0.56f, 0.85f), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 px wide and centred on the path, so insetting by 1 px keeps the whole
        // stroke inside the tile.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
}

} // namespace vt
