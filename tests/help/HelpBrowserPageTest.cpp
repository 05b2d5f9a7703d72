#include "help/HelpPage.h"
#include "help/ui/HelpWindow.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Every table of the document, outer ones first.
QList<QTextTable*> tables(QTextFrame* frame)
{
    QList<QTextTable*> found;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            found << table;
        found += tables(child);
    }
    return found;
}

QColor cellColour(QTextTable* table, int column)
{
    return table->cellAt(0, column).format().background().color();
}

// The first block holding the text, and its character format there.
QTextBlock blockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text() == text)
            return block;
    return {};
}

struct Shown {
    QTextDocument document;
    explicit Shown(const QString& guide, bool dark)
    {
        document.setHtml(HelpWindow::forTextBrowser(HelpPage::page(guide, QStringLiteral("T")), dark));
    }
};

const QString kGuide
    = QStringLiteral("# Guide\n\nIntro\n\n> Outside box\n\n## First\n\nText\n\n> Inside box\n\n"
                     "### Topic A\n\n- one\n- two\n\n## Second\n\n### Topic B\n\n| a | b |\n|---|---|\n"
                     "| 1 | 2 |\n\n---\n\nEnd\n");

// Each part shows its bar, its contents entry a bar and a title in its
// colours, and a box is framed in the band colour of its part, or the link
// colour outside the parts, filled with the code colour.
TEST(HelpBrowserPageTest, PartsContentsAndBoxesKeepTheirColours)
{
    for (const bool dark : { false, true }) {
        Shown shown(kGuide, dark);
        const QList<QTextTable*> all = tables(shown.document.rootFrame());
        QList<QColor> bars;
        QList<QPair<QColor, qreal>> frames;
        for (QTextTable* table : all) {
            if (table->format().border() > 0)
                frames << qMakePair(table->format().borderBrush().color(), table->format().border());
            else if (table->columns() == 3 && cellColour(table, 0).isValid())
                bars << cellColour(table, 0);
        }
        const QColor band1(HelpPage::bandColour(1, dark));
        const QColor band2(HelpPage::bandColour(2, dark));
        // The contents' two entries, then the two parts.
        EXPECT_EQ(bars, QList<QColor>({ band1, band2, band1, band2 })) << dark;
        const QColor rule(HelpPage::colour(QStringLiteral("rule"), dark));
        const QColor link(HelpPage::colour(QStringLiteral("link"), dark));
        // The outside box, the contents, the box of part 1 and the table of part 2.
        EXPECT_EQ(
            frames, (QList<QPair<QColor, qreal>>({ { link, 2 }, { rule, 1 }, { band1, 2 }, { rule, 1 } })))
            << dark;

        const QTextBlock inside = blockWith(shown.document, QStringLiteral("Inside box"));
        ASSERT_TRUE(inside.isValid());
        auto* box = qobject_cast<QTextTable*>(QTextCursor(inside).currentFrame());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->cellAt(QTextCursor(inside)).format().background().color(),
            QColor(HelpPage::colour(QStringLiteral("code"), dark)));

        const QTextBlock entry = blockWith(shown.document, QStringLiteral("Second"));
        ASSERT_TRUE(entry.isValid());
        EXPECT_EQ(
            entry.begin().fragment().charFormat().foreground().color(), QColor(HelpPage::inkColour(2, dark)));
    }
}

// The contents are no bulleted list, while the guide's own lists stay lists;
// rules are not shown.
TEST(HelpBrowserPageTest, ContentsHaveNoBulletsAndRulesAreHidden)
{
    Shown shown(kGuide, false);
    for (const char* entry : { "First", "Topic A", "Second", "Topic B" }) {
        const QTextBlock block = blockWith(shown.document, QString::fromUtf8(entry));
        ASSERT_TRUE(block.isValid()) << entry;
        EXPECT_FALSE(block.textList()) << entry;
    }
    const QTextBlock item = blockWith(shown.document, QStringLiteral("one"));
    ASSERT_TRUE(item.isValid());
    EXPECT_TRUE(item.textList());
    for (QTextBlock block = shown.document.begin(); block.isValid(); block = block.next())
        EXPECT_FALSE(block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            << block.text().toStdString();
}

} // namespace
} // namespace vt
