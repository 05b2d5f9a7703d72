/*
 * Checks the legend twice: its rows against a table written out by hand, then the drawn view
 * against those same rows. The second test reads a pixel from each sample tile, so the border a
 * row promises is compared with what is painted.
 */
#include "filestate/FileStatusLegend.h"
#include "filestate/ui/FileStatusLegendView.h"

#include <QImage>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace vt {
namespace {

using FileStatusLegend::Colour;

TEST(FileStatusLegendTest, TheRowsAndTheirMarks)
{
    struct Mark {
        const char* words;
        const char* symbol;
        Colour colour;
        bool border, dimmed, selected;
    };
    // Rows are compared by position, so the order here is part of what is tested. A null symbol
    // stands for a row without one.
    const std::vector<Mark> marks {
        { "A different file is now at this location", "arrow.left.arrow.right.square.fill", Colour::red, true,
            false, false },
        { "Changed by another app", "pencil.circle", Colour::secondaryLabel, false, false, false },
        { "File not found", "exclamationmark.triangle.fill", Colour::red, true, false, false },
        { "In the Trash", "trash.fill", Colour::orange, true, true, false },
        { "Drive not connected: ‹drive name›", "externaldrive.badge.xmark", Colour::gray, true, true, false },
        { "In the cloud, not downloaded", "cloud.fill", Colour::blue, false, false, false },
        { "Selected", nullptr, Colour::clear, true, false, true },
    };
    const QList<FileStatusLegend::Row>& rows = FileStatusLegend::rows();
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), qsizetype(marks.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Mark& mark = marks[size_t(i)];
        SCOPED_TRACE(mark.words);
        EXPECT_EQ(rows[i].words, QString::fromUtf8(mark.words));
        EXPECT_EQ(rows[i].symbol,
            mark.symbol ? std::optional<QString>(QString::fromUtf8(mark.symbol)) : std::nullopt);
        EXPECT_EQ(rows[i].colour, mark.colour);
        EXPECT_EQ(rows[i].border, mark.border);
        EXPECT_EQ(rows[i].dimmed, mark.dimmed);
        EXPECT_EQ(rows[i].selected, mark.selected);
        // The explanation only has to exist; its wording is checked for one row, after the loop.
        EXPECT_FALSE(rows[i].what.isEmpty());
    }
    EXPECT_TRUE(rows[2].what.startsWith(QStringLiteral("Moved or deleted outside Vantorelle.")));
}

// A window lower than its content scrolls; the texts wrap to its width, and
// each sample tile draws its red border where its row has one.
TEST(FileStatusLegendTest, TheViewScrollsAndDrawsTheSamples)
{
    FileStatusLegendView view;
    view.resize(480, 360);
    view.show();
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("legendWords")).size(), 7);
    // A range above zero means the content is taller than the 360 pixels of the window.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_LE(view.widget()->width(), 480);
    const QList<QWidget*> tiles = view.findChildren<QWidget*>(QStringLiteral("sampleTile"));
    ASSERT_EQ(tiles.size(), 7);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QImage drawn = tiles[i]->grab().toImage();
        // The middle of the top edge, one pixel down, lies on the border and away from the
        // corners. The size comes from the image because a grab may hold more pixels than the
        // widget's logical size.
        const QColor edge = drawn.pixelColor(drawn.width() / 2, 1);
        // Limits rather than one exact colour, so blending at the edge or another shade of red
        // still counts.
        const bool red = edge.red() > 200 && edge.green() < 120 && edge.blue() < 120;
        EXPECT_EQ(red, FileStatusLegend::rows()[i].border) << i;
    }
}

} // namespace
} // namespace vt
