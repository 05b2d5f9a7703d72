/*
 * Compares the HTML that HelpMarkdown::render makes from short guide texts with exact strings,
 * then checks the headings it returns, the slugs, and the page and style sheet of HelpPage. Most
 * rules of the dialect are rows of one table that a single test walks through, so a new rule can
 * be covered by a new row. Heading ids tie the parts together: render puts them on the headings,
 * and the contents of the page link to them. The tests share no changing state and can run in any
 * order.
 */
#include "help/HelpMarkdown.h"
#include "help/HelpPage.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// One row: the name printed on failure, the guide text, and the whole output expected for it. The
// comparison is exact, so the line breaks between blocks count as well.
struct Case {
    const char* name;
    const char* markdown;
    const char* html;
};

// Each edge case of the dialect with the exact markup it must give.
const Case kCases[] = {
    { "empty text", "", "" },
    { "paragraph lines join with one space", "one\n  two  \n\nthree", "<p>one two</p>\n<p>three</p>\n" },
    { "crlf reads as lf", "a\r\nb\r\n\r\nc", "<p>a b</p>\n<p>c</p>\n" },
    { "lone carriage return stays", "a\rb", "<p>a\rb</p>\n" },
    { "heading ids and duplicate slugs", "# Setup\n## Setup\n### Import & Export",
        "<h1 id=\"setup\">Setup</h1>\n<section class=\"part part-1\">\n<h2 id=\"setup-2\">Setup</h2>\n"
        "<h3 id=\"import-export\">Import &amp; Export</h3>\n</section>\n" },
    { "bold word and code span in a heading", "### **Bold** `code`",
        "<h3 id=\"bold-code\"><strong>Bold</strong> <code>code</code></h3>\n" },
    { "punctuation-only heading", "#### ?!", "<h4 id=\"section\">?!</h4>\n" },
    { "not headings", "#word\n####### seven\n### ", "<p>#word ####### seven ###</p>\n" },
    { "trailing hashes stay in the heading", "# Title ##", "<h1 id=\"title\">Title ##</h1>\n" },
    { "comment between words leaves both spaces", "a <!-- x --> b", "<p>a  b</p>\n" },
    { "comment-only line vanishes, blank lines stay", "a\n<!-- gone -->\n\nb", "<p>a</p>\n<p>b</p>\n" },
    { "multi-line comment", "a <!-- one\ntwo\nthree --> b", "<p>a b</p>\n" },
    { "comment marker inside a code span stays", "`<!--` x", "<p><code>&lt;!--</code> x</p>\n" },
    { "unclosed comment keeps the rest unchanged", "a\nb <!-- open\nc <!-- later\nd",
        "<p>a b &lt;!-- open c &lt;!-- later d</p>\n" },
    { "a later close ends the first comment", "a <!-- x\nc <!-- y --> d", "<p>a d</p>\n" },
    { "comment markers inside a fence stay", "```\n<!-- kept -->\n```",
        "<pre><code>&lt;!-- kept --&gt;</code></pre>\n" },
    { "fence with a language and escaping", "```cpp\nif (a < b) {}\n  indented\n```\nafter",
        "<pre><code>if (a &lt; b) {}\n  indented</code></pre>\n<p>after</p>\n" },
    { "unclosed fence takes the rest", "```shell\none\n# two", "<pre><code>one\n# two</code></pre>\n" },
    { "two code spans and a lone backtick", "`a` and `b` and ` lone",
        "<p><code>a</code> and <code>b</code> and ` lone</p>\n" },
    { "bold markers inside a code span", "`**x**`", "<p><code>**x**</code></p>\n" },
    { "escaped asterisks", "\\*word\\*", "<p>*word*</p>\n" },
    { "escaped asterisk inside a code span", "`a\\*b`", "<p><code>a*b</code></p>\n" },
    { "link, link with a space, empty link text", "[site](https://a.b/?x=1&y=2) [no](a b) [](x)",
        "<p><a href=\"https://a.b/?x=1&amp;y=2\">site</a> [no](a b) [](x)</p>\n" },
    { "italic needs free outer sides", "*it* 2*3*4 **b** *x*y",
        "<p><em>it</em> 2*3*4 <strong>b</strong> *x*y</p>\n" },
    { "underscores never emphasise", "_a_ __b__", "<p>_a_ __b__</p>\n" },
    { "markup typed in the guide shows as text", "<b>bold</b> \"q\" 'a'",
        "<p>&lt;b&gt;bold&lt;/b&gt; &quot;q&quot; 'a'</p>\n" },
    { "blank line between items keeps one list", "- a\n\n- b", "<ul><li>a</li>\n<li>b</li></ul>\n" },
    { "blank line then text closes the list", "- a\n\ntext", "<ul><li>a</li></ul>\n<p>text</p>\n" },
    { "blank line then indented line joins the item", "- a\n\n  more", "<ul><li>a more</li></ul>\n" },
    { "unindented line after an item joins it", "- a\nmore", "<ul><li>a more</li></ul>\n" },
    { "bullet then number at one indent", "- a\n1. b", "<ul><li>a</li></ul>\n<ol><li>b</li></ol>\n" },
    { "four digits are text, two digits with a paren are an item", "1234. no\n\n12) yes",
        "<p>1234. no</p>\n<ol><li>yes</li></ol>\n" },
    { "nested list inside the open item, shallower closes it", "- a\n  - b\n- c",
        "<ul><li>a<ul><li>b</li></ul>\n</li>\n<li>c</li></ul>\n" },
    { "tab-indented line is no item", "\t- a", "<p>- a</p>\n" },
    { "rule while a list is open joins the item", "- a\n---", "<ul><li>a ---</li></ul>\n" },
    { "spaced hyphens are a bullet item", "- - -", "<ul><li>- -</li></ul>\n" },
    { "rules of three kinds", "-----\n***\n___\n-*-", "<hr>\n<hr>\n<hr>\n<p>-*-</p>\n" },
    { "table with alignment colons", "| A | B |\n|:--|--:|\n| 1 | `x` |\n| 2 |\nafter",
        "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody>\n<tr><td>1</td><td><code>x</code></td></"
        "tr>\n"
        "<tr><td>2</td></tr>\n</tbody></table>\n<p>after</p>\n" },
    { "rule line with a tab is no rule", "| A |\n|-\t-|", "<p>| A | |-\t-|</p>\n" },
    { "escaped bar inside a cell", "| a \\| b |\n|---|",
        "<table><thead><tr><th>a | b</th></tr></thead><tbody>\n</tbody></table>\n" },
    { "box inside a box, its headings counted afresh", "> one\n>> two\n> ## Box",
        "<blockquote class=\"box\"><p>one</p>\n<blockquote class=\"box\"><p>two</p>\n</blockquote>\n"
        "<section class=\"part part-1\">\n<h2 id=\"box\">Box</h2>\n</section>\n</blockquote>\n" },
    { "a table ends an open list", "- a\n| h |\n|---|",
        "<ul><li>a</li></ul>\n<table><thead><tr><th>h</th></tr></thead><tbody>\n</tbody></table>\n" },
};

// Several rows show which rule wins when two meet. A code span hides a comment marker, so "`<!--`
// x" keeps it as text. An open list item takes in the next plain line, so "---" after "- a" gives
// "a ---" and no rule, while a table closes the list first. Headings in a box are counted from
// part 1 again, apart from those outside.
TEST(HelpMarkdownTest, RendersEveryCaseToItsMarkup)
{
    // EXPECT_EQ does not stop the loop, so one run names each row that fails.
    for (const Case& c : kCases)
        EXPECT_EQ(HelpMarkdown::render(QString::fromUtf8(c.markdown)).html, QString::fromUtf8(c.html))
            << c.name;
}

TEST(HelpMarkdownTest, HeadingsKeepPlainTextAndSkipBoxes)
{
    // Emphasis marks, backticks and the link target drop out of the heading text, which leaves
    // "The quick fox" and "code ok". The heading in the box is rendered but not returned, so it
    // gets no entry in the contents.
    const auto r = HelpMarkdown::render(
        QStringLiteral("## The *quick* [fox](x)\n> ## Inside\n### `code` ok\n## The quick fox"));
    // Four headings are written and three returned. This must hold before the list is indexed
    // below.
    ASSERT_EQ(r.headings.size(), 3);
    EXPECT_EQ(r.headings[0],
        (HelpMarkdown::Heading { 2, QStringLiteral("The quick fox"), QStringLiteral("the-quick-fox") }));
    EXPECT_EQ(
        r.headings[1], (HelpMarkdown::Heading { 3, QStringLiteral("code ok"), QStringLiteral("code-ok") }));
    // The same text as the first heading, so its id gets "-2" to stay unique in the page.
    EXPECT_EQ(r.headings[2].id, QStringLiteral("the-quick-fox-2"));
}

// There are nine band colours, and part 10 starts again with the first: (10 - 1) mod 9 + 1 = 1.
TEST(HelpMarkdownTest, TenthPartBandsAgainAsTheFirst)
{
    QString text;
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("## P%1\n").arg(i);
    const QString html = HelpMarkdown::render(text).html;
    // P1 and P10 both carry part-1.
    EXPECT_EQ(html.count(QStringLiteral("<section class=\"part part-1\">")), 2);
    // Each "##" closes the part before it, and the end of the text closes the last, so ten parts
    // give ten closing tags.
    EXPECT_EQ(html.count(QStringLiteral("</section>")), 10);
    EXPECT_TRUE(html.contains(QStringLiteral("<section class=\"part part-9\">\n<h2 id=\"p9\">")));
    // The contents must number the bands as the parts do, or an entry would differ in colour from
    // its part. Just the class wraps round: the link still goes to the part's own id, p10.
    const QString page = HelpPage::page(text, QStringLiteral("T"));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<li class=\"toc-part part-1\"><a class=\"toc-part-title\" href=\"#p10\">P10</a></li>")));
}

TEST(HelpMarkdownTest, SlugsByTheirRules)
{
    // The space, the "&" and the next space become one hyphen, not three.
    EXPECT_EQ(HelpMarkdown::slug(QStringLiteral("Import & Export")), QStringLiteral("import-export"));
    // Hyphens and spaces at both ends are dropped. Lower case applies beyond ASCII too, so "Ü"
    // becomes "ü", and accented letters are kept.
    EXPECT_EQ(HelpMarkdown::slug(QStringLiteral("  -- Ünïcode 2 go! ")), QStringLiteral("ünïcode-2-go"));
    // The link target does not count, so no letter or digit is left here. The fallback "section"
    // keeps the id from being empty.
    EXPECT_EQ(HelpMarkdown::slug(QStringLiteral("[](x) ...")), QStringLiteral("section"));
}

// Even with no text the frame of the page must be complete: head, style sheet and an empty main
// element.
TEST(HelpMarkdownTest, PageOfAnEmptyGuideHasNoContents)
{
    const QString page = HelpPage::page(QString(), QStringLiteral("Vantorelle Help"));
    EXPECT_TRUE(
        page.startsWith(QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                                       "<meta name=\"color-scheme\" content=\"light dark\">\n"
                                       "<title>Vantorelle Help</title>\n<style>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</style></head><body><main></main></body></html>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<nav")));
    // Headings alone make no contents. The list is built from "##" parts, and a "###" topic with
    // no part above it has no entry to hang under.
    EXPECT_FALSE(
        HelpPage::page(QStringLiteral("# Only\n### Topic"), QString()).contains(QStringLiteral("<nav")));
}

TEST(HelpMarkdownTest, PageContentsListPartsAndTopicsBeforeTheFirstPart)
{
    // Each heading tests one choice. "Deep" is a level too low to be listed. "Lost" follows a new
    // "#" heading and so belongs to no part. "Three" is part 2, since "#" headings are not counted
    // as parts.
    const QString guide = QStringLiteral(
        "# Guide\nintro\n## One & <Two>\n### Topic \"A\"\n#### Deep\n# Break\n### Lost\n## Three");
    const QString page = HelpPage::page(guide, QStringLiteral("A & B"));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>A &amp; B</title>")));
    // Titles are escaped for HTML, while the links use the slug: "One & <Two>" is shown with &amp;
    // and &lt; but links to #one-two.
    const QString toc = QStringLiteral(
        "<nav class=\"toc\"><h2 class=\"toc-title\">Contents</h2><ul class=\"toc-parts\">"
        "<li class=\"toc-part part-1\"><a class=\"toc-part-title\" href=\"#one-two\">One &amp; "
        "&lt;Two&gt;</a>"
        "<ul class=\"toc-topics\"><li><a href=\"#topic-a\">Topic &quot;A&quot;</a></li></ul></li>"
        "<li class=\"toc-part part-2\"><a class=\"toc-part-title\" "
        "href=\"#three\">Three</a></li></ul></nav>");
    // Joined into one string to check the place as well: the contents stand after the intro and
    // directly before the first part.
    EXPECT_TRUE(page.contains(
        QStringLiteral("<p>intro</p>\n") + toc + QStringLiteral("<section class=\"part part-1\">")))
        << qPrintable(page);
}

TEST(HelpMarkdownTest, StyleSheetCarriesBothAppearances)
{
    const QString css = HelpPage::styleSheet();
    // The light colours are the default, and the dark ones replace the same variables inside the
    // media query.
    EXPECT_TRUE(css.contains(QStringLiteral(":root { color-scheme: light dark; --text: #1d1d1f;")));
    EXPECT_TRUE(
        css.contains(QStringLiteral("@media (prefers-color-scheme: dark) { :root { --text: #f5f5f7;")));
    EXPECT_TRUE(css.contains(QStringLiteral(".part-9 { --band: #a0703c; --ink: #7d5228; }")));
    // The closing "} }" ends the rule and then the media query, so this also checks that the dark
    // colours of part 9 come last in that block.
    EXPECT_TRUE(css.contains(QStringLiteral(" .part-9 { --band: #d2a274; --ink: #e0bb96; } }")));
    // The order is checked because in CSS the later of two rules with equal weight wins. The rules
    // of the contents come first, then the colours of the parts, then the rules for the sections.
    EXPECT_LT(
        css.indexOf(QStringLiteral(".toc ul.toc-topics a:hover")), css.indexOf(QStringLiteral(".part-1 {")));
    EXPECT_LT(css.indexOf(QStringLiteral(".part-1 {")), css.indexOf(QStringLiteral("section.part {")));
}

} // namespace
} // namespace vt
