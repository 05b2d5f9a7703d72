/*
 * Checks how file rows are grouped into panes, how skipped files turn into a title, message and
 * rows, and how a path gets its kind name. The skipped-file test feeds its rows back through the
 * grouping, so it covers both steps together.
 */
#include "window/FileListContent.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using FileListContent::Row;

// Grouping is by section value, not by adjacency: rows 0 and 2 share "One" although row 1 lies
// between them. Panes follow the first occurrence of their section, and rows keep their input
// order within each pane.
TEST(FileListContentTest, RowsWithoutASectionFormTheirOwnPaneWhereTheyFirstOccur)
{
    const QList<Row> rows { { QStringLiteral("/a.jpg"), QStringLiteral("x"), QStringLiteral("One") },
        { QStringLiteral("/b.jpg"), QStringLiteral("x"), std::nullopt },
        { QStringLiteral("/c.jpg"), QStringLiteral("x"), QStringLiteral("One") },
        { QStringLiteral("/d.jpg"), QStringLiteral("x"), std::nullopt } };
    const QList<FileListContent::Pane> panes = FileListContent::panes(rows);
    // Stops the test here on a wrong count, before panes[1] could be read out of range.
    ASSERT_EQ(panes.size(), 2);
    EXPECT_EQ(panes[0].heading, QStringLiteral("One"));
    EXPECT_EQ(panes[0].rows, (QList<Row> { rows[0], rows[2] }));
    EXPECT_EQ(panes[1].heading, std::nullopt);
    EXPECT_EQ(panes[1].rows, (QList<Row> { rows[1], rows[3] }));
    // Without any section: one pane of all rows.
    EXPECT_EQ(FileListContent::panes({ rows[1], rows[3] }).size(), 1);
}

TEST(FileListContentTest, ThreeUnsupportedFilesMakeOneHeadlessList)
{
    const QList<MediaFormats::Skipped> files { { QStringLiteral("/a.xyz"), QStringLiteral("XYZ") },
        { QStringLiteral("/b.xyz"), QStringLiteral("XYZ") },
        { QStringLiteral("/c.xyz"), QStringLiteral("XYZ") } };
    const auto listing = FileListContent::skippedContent(files, {}, QStringLiteral("Trip"));
    EXPECT_EQ(listing.title, QString::fromUtf8("3 Files Cannot Be Added to \u201CTrip\u201D"));
    EXPECT_EQ(listing.message, QStringLiteral("Vantorelle does not support the format of these files."));
    // With nothing left out, a single group needs no heading to set it apart.
    EXPECT_EQ(FileListContent::panes(listing.rows).size(), 1);
    EXPECT_EQ(FileListContent::panes(listing.rows).first().heading, std::nullopt);

    const QList<MediaFormats::Skipped> alias { { QStringLiteral("/l.jpg"),
        QStringLiteral("Alias: drag the original file instead") } };
    const QList<MediaFormats::Skipped> leftOut { { QStringLiteral("/m.mov"), QStringLiteral("QuickTime") } };
    const auto both = FileListContent::skippedContent(alias, leftOut, std::nullopt);
    // The title counts both lists, 1 + 1 = 2, and names no collection because the name is nullopt.
    EXPECT_EQ(both.title, QStringLiteral("2 Files Not Added"));
    const auto panes = FileListContent::panes(both.rows);
    ASSERT_EQ(panes.size(), 2);
    EXPECT_EQ(panes[0].heading, QStringLiteral("Cannot be added"));
    // Left-out files alone get their own wording, and a count of one takes the singular "File".
    EXPECT_EQ(FileListContent::skippedContent({}, leftOut, QStringLiteral("Trip")).title,
        QString::fromUtf8("1 File Left Out of \u201CTrip\u201D"));
}

TEST(FileListContentTest, KindNamesComeFromTheTypeDatabase)
{
    // The extension's case must not matter.
    EXPECT_EQ(FileListContent::kindName(QStringLiteral("/x/PHOTO.JPG")),
        FileListContent::kindName(QStringLiteral("/x/p.jpg")));
    // Only inequality is checked for a known type, as its description can differ between systems.
    // An unknown extension falls back to its upper-case form, so qqzz gives QQZZ.
    EXPECT_NE(FileListContent::kindName(QStringLiteral("/x/p.jpg")), QStringLiteral("JPG"));
    EXPECT_EQ(FileListContent::kindName(QStringLiteral("/x/README")), QStringLiteral("No file type"));
    EXPECT_EQ(FileListContent::kindName(QStringLiteral("/x/a.qqzz")), QStringLiteral("QQZZ"));
}

} // namespace
} // namespace vt
