#include "list/ui/CellTextPainter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vt {
namespace {

constexpr int kFlags = Qt::AlignVCenter | Qt::AlignLeft;

// How a cell's text is drawn by Qt's own calls: cut to the cell, then drawn.
void drawnByQt(QPainter& painter, const QRect& area, const QString& text)
{
    painter.drawText(
        area, kFlags, QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, area.width()));
}

// A painter on a widget lays its texts out left to right; one on an image
// follows each text's own direction unless told.
template <class Draw>
QImage drawn(
    const QFont& font, const QTransform& moved, Draw&& draw, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setTransform(moved);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 160));
    draw(painter);
    return image;
}

QFont largeFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    return font;
}

// Every text is drawn pixel for pixel as drawText draws it after elidedText:
// texts that fit and texts cut, in cells taller and lower than a line, in
// both list fonts, moved and scaled by the painter, drawn afresh and from
// what is kept.
TEST(CellTextPainterTest, DrawsEveryTextAsQtsOwnCallsDo)
{
    const QStringList texts { QStringLiteral("IMG_0001.jpg"), QStringLiteral("JPEG image"),
        QStringLiteral("6000 × 4000"), QStringLiteral("★★★☆☆ ☐"), QStringLiteral("Tromsø"),
        QStringLiteral("東京タワー"), QStringLiteral("مرحبا بالعالم and more"),
        QStringLiteral("Zürich – Genève"), QStringLiteral("spaces after  "),
        QStringLiteral("  spaces before"), QStringLiteral("office affine"),
        QStringLiteral("/home/user/Pictures/2024/05/a name long enough to be cut at the end.jpg"),
        QStringLiteral("x"), QStringLiteral("two\nlines"), QStringLiteral("a\ttab"),
        QStringLiteral("e\u0301cole"), QStringLiteral("zero\u200bwidth"),
        QStringLiteral("soft\u00adhyphen") };
    // Heights that centre a line on a whole pixel and half way, above and
    // below the cell's top, widths that cut and one that leaves only the dots.
    const QList<QRect> areas { QRect(4, 0, 192, 28), QRect(4, 0, 52, 28), QRect(37, 3, 300, 36),
        QRect(81, 13, 113, 27), QRect(4, 2, 100, 9), QRect(4, 2, 100, 10), QRect(6, 1, 140, 29),
        QRect(6, 1, 140, 31), QRect(6, 5, 140, 17), QRect(6, 5, 140, 18), QRect(10, 0, 8, 28) };
    const QList<QTransform> moves { QTransform(), QTransform::fromTranslate(3, 17),
        QTransform::fromScale(1.5, 1.5) };
    CellTextPainter cells;
    int compared = 0;
    int blank = 0;
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::LayoutDirectionAuto }) {
        for (const QFont& font : { QApplication::font(), largeFont() }) {
            for (const QTransform& moved : moves) {
                for (const QRect& area : areas) {
                    for (const QString& text : texts) {
                        const QImage expected = drawn(
                            font, moved, [&](QPainter& p) { drawnByQt(p, area, text); }, direction);
                        // A cell too narrow for the dots stays empty.
                        if (area.width() > 8)
                            blank += expected == drawn(font, moved, [](QPainter&) {});
                        for (int time = 0; time < 2; ++time) {
                            const QImage got = drawn(
                                font, moved, [&](QPainter& p) { cells.draw(p, area, text); }, direction);
                            EXPECT_TRUE(got == expected)
                                << text.toStdString() << " in " << area.x() << "," << area.y() << " "
                                << area.width() << "x" << area.height() << " font " << font.pixelSize()
                                << " moved " << moved.dy() << "/" << moved.m22() << " direction "
                                << int(direction);
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 2 * 2 * 3 * 11 * 18 * 2);
    // Every text was drawn at all, and those of one line were laid out here,
    // not drawn by the calls they are compared with.
    EXPECT_EQ(blank, 0);
    EXPECT_GE(cells.layouts(), 2 * 2 * 16);
}

TEST(CellTextPainterTest, ATextIsLaidOutOnceHoweverOftenItIsDrawnAndTheKeptTextsAreBounded)
{
    CellTextPainter cells;
    const QFont font = QApplication::font();
    const auto draw = [&](const QFont& with, const QRect& area, const QString& text) {
        drawn(with, QTransform(), [&](QPainter& p) { cells.draw(p, area, text); });
    };
    for (int i = 0; i < 50; ++i)
        draw(font, QRect(4, 0, 200, 28), QStringLiteral("Canon"));
    EXPECT_EQ(cells.layouts(), 1);
    // A text cut to its cell: the whole text and the cut one, once each.
    const QString longName = QStringLiteral("a name far too long for a narrow cell.jpg");
    for (int i = 0; i < 20; ++i)
        draw(font, QRect(4, 0, 60, 28), longName);
    EXPECT_EQ(cells.layouts(), 3);
    // Another font lays the texts out anew.
    draw(largeFont(), QRect(4, 0, 200, 28), QStringLiteral("Canon"));
    EXPECT_EQ(cells.layouts(), 4);

    // Past the bound every kept text is let go: the first is laid out again.
    CellTextPainter bounded;
    const auto drawBounded = [&](const QString& text) {
        drawn(font, QTransform(), [&](QPainter& p) { bounded.draw(p, QRect(4, 0, 200, 28), text); });
    };
    for (int i = 0; i <= CellTextPainter::kKept; ++i)
        drawBounded(QString::number(i));
    EXPECT_EQ(bounded.layouts(), CellTextPainter::kKept + 1);
    drawBounded(QStringLiteral("0"));
    EXPECT_EQ(bounded.layouts(), CellTextPainter::kKept + 2);
}

} // namespace
} // namespace vt
