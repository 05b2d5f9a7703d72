/*
 * Paints a tile in layers, each over the one before: selection ground, picture or placeholder,
 * playing video, caption, badges and frames. Each item keeps its scaled picture and its caption
 * lines between paints; the picture is remade when its source, turns or pixel size differ, the
 * lines when the text revision differs. Painting also feeds back to the video controller, which
 * learns here at what size the next frames are wanted.
 */
#include "grid/ui/TilePainter.h"

#include "grid/TileDetailText.h"
#include "grid/TileFailureBox.h"
#include "grid/ui/GridVideoController.h"
#include "grid/ui/TileBadgeArt.h"
#include "library/ImageLibrary.h"
#include "library/LabelSwatches.h"
#include "library/Orientation.h"
#include "platform/ui/VideoFrameScaler.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace vt {

namespace {

QColor labelColour(std::optional<LabelColor> label, const QPalette& palette)
{
    return label ? LabelSwatches::displayColor(*label) : palette.color(QPalette::WindowText);
}

// Shared by the ground that paint() fills and by selectionTint(), so the caption's colour is
// chosen against the ground really drawn.
constexpr float kSelectionAlpha = 0.18f;

// The colour a selected tile's ground shows: the selection colour laid thinly
// over the grid's background.
QColor selectionTint(const QPalette& palette)
{
    const QColor over = palette.color(QPalette::Highlight).toRgb();
    const QColor under = palette.color(QPalette::Base).toRgb();
    // Each channel is blended as the painter would blend it: a highlight channel of 0 over a base
    // of 1 gives 0 x 0.18 + 1 x 0.82 = 0.82.
    const auto mix = [](float a, float b) { return a * kSelectionAlpha + b * (1 - kSelectionAlpha); };
    return QColor::fromRgbF(
        mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()), mix(over.blueF(), under.blueF()));
}

bool isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so the halfway point divides dark themes from light ones. The
    // status colours below are brighter on dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor fileStatusRed(const QPalette& p)
{
    return isDark(p) ? QColor::fromRgbF(0.88f, 0.28f, 0.30f) : QColor::fromRgbF(0.66f, 0.18f, 0.20f);
}

QColor fileStatusOrange(const QPalette& p)
{
    return isDark(p) ? QColor::fromRgbF(0.86f, 0.52f, 0.16f) : QColor::fromRgbF(0.72f, 0.40f, 0.10f);
}

QColor pinGreen(const QPalette& p)
{
    return isDark(p) ? QColor(125, 181, 72) : QColor(76, 138, 42);
}

QColor tintColour(TileFileMarks::Tint tint, const QPalette& p)
{
    // There is no default case, so a compiler can warn when a new tint is not handled; the
    // placeholder tint leaves the switch for the return below.
    switch (tint) {
    case TileFileMarks::Tint::red:
        return fileStatusRed(p);
    case TileFileMarks::Tint::orange:
        return fileStatusOrange(p);
    case TileFileMarks::Tint::blue:
        return QColor(0, 122, 255);
    case TileFileMarks::Tint::grey:
        return QColor(142, 142, 147);
    case TileFileMarks::Tint::placeholder:
        break;
    }
    return p.color(QPalette::PlaceholderText);
}

} // namespace

// The widget, library and controller are kept by reference and must outlive the painter. Palette,
// font and pixel ratio are read from the widget while painting, so a theme or screen change shows
// at the next paint.
TilePainter::TilePainter(const QWidget& widget, const ImageLibrary& library, GridVideoController& video)
    : m_widget(widget)
    , m_library(library)
    , m_video(video)
{
}

// The caption sizes are the tile layout's points, one logical pixel each: as
// font points they would grow by a third on a 96-dpi screen and cut dates and
// names short.
QFont TilePainter::captionFont(TileTextSize size)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(size.captionPointSize())));
    return font;
}

QStringList TilePainter::captionLines(
    const TileDetailValues& values, TileDetails details, const QFont& font, double width)
{
    const QStringList lines = TileDetailText::lines(values, details);
    const QFontMetricsF metrics(font);
    QStringList shown;
    // At most four lines are kept. Each is shortened in the middle, so the start and end of a long
    // name stay readable.
    for (qsizetype i = 0; i < lines.size() && i < 4; ++i)
        shown << metrics.elidedText(lines.at(i), Qt::ElideMiddle, width);
    return shown;
}

double TilePainter::captionLineHeight(TileTextSize size)
{
    const QFontMetricsF metrics(captionFont(size));
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

// Fonts are never kept beyond the grid's life.
const TilePainter::Caption& TilePainter::caption(TileTextSize size) const
{
    // One size is kept at a time. A new size overwrites the entry, and with it what an earlier
    // returned reference shows.
    if (m_captionSize != int(size.value)) {
        m_caption.font = captionFont(size);
        m_caption.lineHeight = captionLineHeight(size);
        m_captionSize = int(size.value);
    }
    return m_caption;
}

void TilePainter::invalidateText()
{
    // Minus one marks the lines as stale, so real revisions must never be -1. The scaled picture
    // is kept.
    for (Tile& tile : m_tiles)
        tile.textRevision = -1;
}

void TilePainter::invalidateText(const QUuid& id)
{
    // Looked up with find, so an item that was never painted gets no entry.
    if (const auto it = m_tiles.find(id); it != m_tiles.end())
        it->textRevision = -1;
}

void TilePainter::retain(const std::function<bool(const QUuid&)>& keep)
{
    // paint() adds an entry for every item it meets; without this call the scaled pictures of
    // items long gone would stay in memory.
    m_tiles.removeIf([&](const QHash<QUuid, Tile>::iterator& it) { return !keep(it.key()); });
}

void TilePainter::paint(
    QPainter& painter, const ImageAsset& asset, const QRect& rect, const QImage& picture, const Marks& marks)
{
    // The first paint of an item inserts its entry. The reference is used until the caption is
    // done, so nothing called in between may add to m_tiles, which could move the entries.
    Tile& tile = m_tiles[asset.id()];
    const QPalette& pal = m_widget.palette();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (marks.selected) {
        QColor back = pal.color(QPalette::Highlight);
        back.setAlphaF(kSelectionAlpha);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), 8, 8);
        painter.fillPath(path, back);
    }

    // The picture, fitted into its square; its rounded corners are baked in.
    const QRectF square(rect.x() + 6, rect.y() + 6, rect.width() - 12, rect.width() - 12);
    if (!picture.isNull())
        paintPicture(painter, tile, square, picture, marks);
    else
        paintPlaceholder(painter, asset, square, marks);
    // A video playing in this tile draws over the picture.
    if (m_video.hostID() == asset.id())
        paintVideo(painter, square);

    paintCaption(painter, tile, asset, rect, square, marks);
    paintBadges(painter, asset, square, marks);
    paintFrames(painter, rect, marks);
}

void TilePainter::paintPicture(
    QPainter& painter, Tile& tile, const QRectF& square, const QImage& picture, const Marks& marks)
{
    const int turns = marks.turns;
    // An odd number of quarter turns swaps the sides. A 4000 x 3000 picture turned once is fitted
    // as 3000 x 4000, giving 120 x 160 in a 160 square, or 240 x 320 pixels at a ratio of 2.
    QSizeF shown = (turns % 2 ? picture.size().transposed() : picture.size()).toSizeF();
    shown.scale(square.size(), Qt::KeepAspectRatio);
    const double dpr = m_widget.devicePixelRatioF();
    const QSize pixels = (shown * dpr).toSize();
    // The cache key changes when the image's content does, and the pixel size follows both the
    // tile size and the screen's ratio, so zooming or changing screens remakes the copy.
    if (tile.sourceKey != picture.cacheKey() || tile.turns != turns || tile.size != pixels) {
        const QImage turned = Orientation::rotate(picture, turns);
        // The proportions are already in the pixel size. Keeping them again could round to a size
        // that misses the rounded image by a pixel.
        const QImage scaled = turned.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
        rounded.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is moved into the pixmap.
            QPainter p(&rounded);
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath corners;
            const double r = 6 * dpr;
            corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), r, r);
            p.setClipPath(corners);
            p.drawImage(0, 0, scaled);
        }
        tile.scaled = QPixmap::fromImage(std::move(rounded));
        // With the ratio set, the 240 x 320 copy is drawn as 120 x 160 logical pixels, one image
        // pixel to each screen pixel.
        tile.scaled.setDevicePixelRatio(dpr);
        // The key is the source picture's, as the turned and scaled copies have keys of their own
        // that would never match at the next paint.
        tile.sourceKey = picture.cacheKey();
        tile.turns = turns;
        tile.size = pixels;
    }
    const QRectF target(square.center().x() - shown.width() / 2, square.center().y() - shown.height() / 2,
        shown.width(), shown.height());
    if (TileFileMarks::isDimmed(marks.file))
        painter.setOpacity(0.45);
    painter.drawPixmap(target.topLeft(), tile.scaled);
    // Back to full opacity, so the dimming does not reach the video, caption and badges painted
    // next.
    painter.setOpacity(1);
}

void TilePainter::paintPlaceholder(
    QPainter& painter, const ImageAsset& asset, const QRectF& square, const Marks& marks)
{
    const QPalette& pal = m_widget.palette();
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    painter.fillPath(clip, pal.color(QPalette::Base));
    // A picture that has not failed leaves the plain ground, and so does a file the library has an
    // unavailable reason for. The symbol and words are for the remaining failures.
    if (!marks.failed || m_library.fileUnavailableReason(asset.id()))
        return;
    // The kind's symbol over its words, the two centred on the picture.
    const TileFailureBox::Face face = TileFailureBox::of(asset.path());
    const QColor colour = pal.color(QPalette::PlaceholderText);
    const QIcon icon = symbol(face.symbol, colour);
    constexpr double kSymbolSide = 20;
    constexpr double kSpacing = 4;
    painter.save();
    painter.setPen(colour);
    QFont small = m_widget.font();
    // Two points smaller, but at least 8: 13 becomes 11 and 9 becomes 8. A font sized in pixels
    // reports -1 points and ends at 8 too.
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 2));
    painter.setFont(small);
    const QRectF box = square.adjusted(8, 0, -8, 0);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const double textHeight
        = std::min(box.height(), QFontMetricsF(small).boundingRect(box, flags, face.words).height());
    const double iconHeight = icon.isNull() ? 0 : kSymbolSide + kSpacing;
    // Symbol, gap and words are centred as one block. With 30 of text and 24 for symbol and gap,
    // the block starts 27 above the centre and the words 3 above it. Without an icon no room is
    // kept for one.
    const double top = square.center().y() - (iconHeight + textHeight) / 2;
    if (!icon.isNull())
        icon.paint(&painter,
            QRectF(square.center().x() - kSymbolSide / 2, top, kSymbolSide, kSymbolSide).toRect(),
            Qt::AlignCenter);
    painter.drawText(QRectF(box.left(), top + iconHeight, box.width(), textHeight), flags, face.words);
    painter.restore();
}

void TilePainter::setSymbols(Symbols symbols)
{
    m_symbols = std::move(symbols);
    // The kept icons came from the previous maker and would otherwise go on being shown.
    m_symbolIcons.clear();
}

// Made once per name and colour: a grid of files without pictures draws many.
QIcon TilePainter::symbol(const QString& name, const QColor& colour)
{
    if (!m_symbols)
        return {};
    // The colour is part of the key with its alpha, so a palette change asks for a new icon
    // instead of reusing the old tint.
    const QString key = name + QLatin1Char('/') + colour.name(QColor::HexArgb);
    if (const auto it = m_symbolIcons.constFind(key); it != m_symbolIcons.cend())
        return *it;
    return *m_symbolIcons.insert(key, m_symbols(name, colour));
}

void TilePainter::paintVideo(QPainter& painter, const QRectF& square)
{
    const QImage& frame = m_video.frame();
    // The frame as stored: the player's turn, then the item's.
    const int q = (m_video.frameTurns() + m_video.quarterTurns()) & 3;
    const double pixels = m_widget.devicePixelRatioF();
    if (frame.isNull()) {
        // Until the first frame, its shape is not known: the whole square.
        const QSizeF side = square.size() * pixels;
        m_video.setPictureBounds((q % 2 ? side.transposed() : side).toSize());
    }
    if (!frame.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(square, 6, 6);
        // shown is the size on screen, drawn the same size before turning. A 1920 x 1080 frame
        // turned once shows as 90 x 160 in a 160 square, is drawn as 160 x 90, and at a ratio of 2
        // asks for later frames of 320 x 180.
        QSizeF shown = (q % 2 ? frame.size().transposed() : frame.size()).toSizeF();
        shown.scale(square.size(), Qt::KeepAspectRatio);
        const QSizeF drawn = q % 2 ? shown.transposed() : shown;
        // Later frames are made at the size they are drawn.
        m_video.setPictureBounds((drawn * pixels).toSize());
        // Sized, centred on the origin, turned, then placed on the square.
        const QTransform placing
            = QTransform::fromScale(drawn.width() / frame.width(), drawn.height() / frame.height())
            * QTransform::fromTranslate(-drawn.width() / 2, -drawn.height() / 2)
            * QTransform().rotate(90.0 * q)
            * QTransform::fromTranslate(square.center().x(), square.center().y()) * painter.transform();
        const std::optional<QTransform> exact = VideoFrameScaler::pixelExact(placing, pixels);
        painter.save();
        // The clip and the black ground are in tile coordinates, so they come before the frame's
        // transform is set. The black hides the still picture where the video does not fill the
        // square.
        painter.setClipPath(clip);
        painter.fillPath(clip, Qt::black);
        // The painter's own transform is already the last factor of placing, so this replaces the
        // transform and must not be combined with it.
        painter.setTransform(exact ? *exact : placing);
        // One made at the drawn size is copied pixel for pixel.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
        painter.drawImage(QPointF(0, 0), frame);
        painter.restore();
    } else if (m_video.showsSpinner()) {
        painter.save();
        painter.setPen(QPen(m_widget.palette().color(QPalette::PlaceholderText), 3));
        const QRectF ring(square.center().x() - 12, square.center().y() - 12, 24, 24);
        // Qt counts arcs in sixteenths of a degree. The arc starts at twelve o'clock and runs 270
        // degrees clockwise, leaving the upper left quarter open.
        painter.drawArc(ring, 90 * 16, -270 * 16);
        painter.restore();
    }
}

void TilePainter::paintCaption(QPainter& painter, Tile& tile, const ImageAsset& asset, const QRect& rect,
    const QRectF& square, const Marks& marks)
{
    const Caption& text = caption(m_library.tileTextSize.get());
    // The revision alone decides whether the lines are made again. A change of text size, tile
    // width or details must therefore come with a new revision or a call to invalidateText(), or
    // the old shortened lines stay.
    if (tile.textRevision != marks.textRevision) {
        tile.lines = captionLines(
            m_library.tileDetailValues(asset), m_library.tileDetails.get(), text.font, rect.width() - 12);
        tile.textRevision = marks.textRevision;
    }
    if (tile.lines.isEmpty())
        return;
    painter.setFont(text.font);
    QColor colour = labelColour(asset.label(), m_widget.palette());
    if (marks.selected) {
        // The label's colour stays where it reads on the selection's tint.
        const QPalette& pal = m_widget.palette();
        colour = LabelSwatches::readableOn(colour, selectionTint(pal), pal.color(QPalette::Text));
    }
    painter.setPen(colour);
    double y = square.bottom() + 2;
    for (qsizetype i = 0; i < tile.lines.size(); ++i) {
        // While the name is edited the first line is left blank, but its height still counts, so
        // the lines below do not jump.
        if (!(i == 0 && marks.editingName))
            painter.drawText(QRectF(rect.x() + 6, y, rect.width() - 12, text.lineHeight), Qt::AlignCenter,
                tile.lines.at(i));
        y += text.lineHeight;
    }
}

TileBadges::Facts TilePainter::badgeFacts(const ImageAsset& asset, const TileFileMarks::State& file) const
{
    TileBadges::Facts facts;
    facts.details = m_library.tileDetails.get();
    // The item's details are fetched here only if the settings show one of the badges that need
    // them; otherwise both facts keep their defaults.
    if (facts.details.contains(TileDetails::locationBadge)
        || facts.details.contains(TileDetails::clockBadge)) {
        const TileDetailValues values = m_library.tileDetailValues(asset);
        facts.hasLocation = values.hasLocation;
        facts.timeUncertain = values.timeUncertain;
    }
    facts.fileBadge = TileFileMarks::badge(file).has_value();
    facts.catalogOnly = TileFileMarks::savesInCatalogOnly(
        asset.fileExtension(), m_library.cantShowIDs.get().contains(asset.id()));
    return facts;
}

void TilePainter::paintBadges(
    QPainter& painter, const ImageAsset& asset, const QRectF& square, const Marks& marks)
{
    const QPalette& pal = m_widget.palette();
    const auto ground = [&](const QRectF& where) {
        QPainterPath path;
        path.addRoundedRect(where, 5, 5);
        QColor back = pal.color(QPalette::Window);
        back.setAlphaF(0.85f);
        painter.fillPath(path, back);
    };
    // TileBadges::of chooses the badges and their places from the facts; the loop only draws them.
    for (const TileBadges::Badge& badge : TileBadges::of(square, badgeFacts(asset, marks.file))) {
        switch (badge.kind) {
        case TileBadges::Kind::location:
            ground(badge.rect);
            TileBadgeArt::pin(painter, badge.rect, pinGreen(pal));
            break;
        case TileBadges::Kind::clock:
            ground(badge.rect);
            TileBadgeArt::clockQuestion(painter, badge.rect, QColor(255, 149, 0));
            break;
        case TileBadges::Kind::file:
            // The file fact was taken from the same state, so the badge is expected here; the test
            // unpacks its glyph and tint.
            if (const std::optional<TileFileMarks::Badge> file = TileFileMarks::badge(marks.file)) {
                ground(badge.rect);
                painter.setPen(tintColour(file->tint, pal));
                QFont f = m_widget.font();
                f.setPixelSize(13);
                f.setBold(true);
                painter.setFont(f);
                painter.drawText(badge.rect, Qt::AlignCenter, file->glyph);
            }
            break;
        case TileBadges::Kind::catalogOnly:
            // No ground is laid under the box, which brings its own shadow, and it takes the
            // label's colour like the caption.
            TileBadgeArt::archiveBox(painter, badge.rect, labelColour(asset.label(), pal));
            break;
        }
    }
}

// The red frame, then the ring inside it.
void TilePainter::paintFrames(QPainter& painter, const QRect& rect, const Marks& marks)
{
    const bool framed = TileFileMarks::isRed(marks.file);
    if (framed) {
        QPainterPath path;
        // A stroke is centred on its path, so a pen of 3 moved in by 1.5 stays wholly inside the
        // tile.
        path.addRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter.strokePath(path, QPen(fileStatusRed(m_widget.palette()), 3));
    }
    if (marks.selected) {
        // Beside a red frame the ring moves in by the frame's width: its pen of 2 then covers 3 to
        // 5 pixels from the edge, touching the red without covering it. Alone it covers 0 to 2.
        const double inset = framed ? 3 : 0;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1),
            framed ? 6 : 8, framed ? 6 : 8);
        painter.strokePath(path, QPen(m_widget.palette().color(QPalette::Highlight), 2));
    }
}

} // namespace vt
