#include "grid/GridGeometry.h"
#include "grid/TileDetailText.h"
#include "grid/ui/TilePainter.h"

#include <QTimeZone>

#include <cmath>

#include <gtest/gtest.h>

using namespace vt;

namespace {

TileDetailValues named(const QString& fileName, std::optional<QDateTime> date = std::nullopt,
    std::optional<QString> subseconds = std::nullopt)
{
    TileDetailValues values;
    values.fileName = fileName;
    values.captureDate = date;
    values.captureSubseconds = subseconds;
    return values;
}

// The caption width of a tile: its picture's side.
double captionWidth(double thumbnailSize)
{
    return GridGeometry::itemSize(thumbnailSize, 1, 14).width() - 2 * GridGeometry::kPicturePad;
}

} // namespace

// The tile layout's caption sizes are in points of one logical pixel: at
// those sizes a file name fits a small tile and a whole capture date a
// middle one; a text that does not fit is cut in the middle.
TEST(TileCaptionTest, LinesFitWhereTheLayoutLeavesThemRoom)
{
    const QDateTime june(QDate(2024, 6, 15), QTime(14, 10, 40), QTimeZone::utc());
    struct Case {
        const char* name;
        double thumbnail;
        TileTextSize size;
        TileDetails line;
        TileDetailValues values;
        const char* shown; // the whole text when empty
    };
    const QList<Case> cases {
        { "a camera's file name at the smallest tile", 80, TileTextSize::small, TileDetails::fileName,
            named(QStringLiteral("IMG_0001.JPG")), "" },
        { "a capture date at 122", 122, TileTextSize::small, TileDetails::captureDate,
            named(QStringLiteral("a.jpg"), june), "" },
        { "a capture date at 160", 160, TileTextSize::small, TileDetails::captureDate,
            named(QStringLiteral("a.jpg"), june), "" },
        { "a capture date with milliseconds at 160", 160, TileTextSize::small, TileDetails::captureDate,
            named(QStringLiteral("a.jpg"), june, QStringLiteral("123456")), "" },
        { "a capture date at 192, medium text", 192, TileTextSize::medium, TileDetails::captureDate,
            named(QStringLiteral("a.jpg"), june), "" },
        { "a UTC capture date at 192", 192, TileTextSize::small, TileDetails::captureDate,
            [&] {
                TileDetailValues v = named(QStringLiteral("a.jpg"), june);
                v.captureDateIsUTC = true;
                return v;
            }(),
            "" },
        { "a long name at 80", 80, TileTextSize::small, TileDetails::fileName,
            named(QStringLiteral("Holiday at the lake 2024 number 17.jpeg")), "Hol\u2026.jpeg" },
    };
    for (const Case& c : cases) {
        const QFont font = TilePainter::captionFont(c.size);
        const QStringList whole = TileDetailText::lines(c.values, c.line);
        const QStringList shown
            = TilePainter::captionLines(c.values, c.line, font, captionWidth(c.thumbnail));
        ASSERT_EQ(shown.size(), 1) << c.name;
        if (*c.shown == 0) {
            EXPECT_EQ(shown.first(), whole.first()) << c.name;
        } else {
            // Cut in the middle: both ends stay.
            const QString expected = QString::fromUtf8(c.shown);
            const QStringList ends = expected.split(QChar(0x2026));
            EXPECT_TRUE(shown.first().contains(QChar(0x2026)))
                << c.name << ": " << shown.first().toStdString();
            EXPECT_TRUE(shown.first().startsWith(ends.first()))
                << c.name << ": " << shown.first().toStdString();
            EXPECT_TRUE(shown.first().endsWith(ends.last())) << c.name << ": " << shown.first().toStdString();
        }
    }
}

// The caption font is sized in the layout's points, whatever the desktop's
// font size, so its lines stay as low as the layout's.
TEST(TileCaptionTest, CaptionSizesAreLayoutPoints)
{
    const struct {
        TileTextSize size;
        int pixels;
    } cases[] = { { TileTextSize::small, 11 }, { TileTextSize::medium, 13 }, { TileTextSize::large, 16 },
        { TileTextSize::extraLarge, 20 } };
    for (const auto& c : cases) {
        const QFont font = TilePainter::captionFont(c.size);
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.pixels;
        EXPECT_LE(TilePainter::captionLineHeight(c.size), std::ceil(c.pixels * 1.4)) << c.pixels;
    }
}
