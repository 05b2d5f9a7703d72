#pragma once

#include <QList>
#include <QString>

namespace vt {

// The user guide's own small Markdown dialect, rendered to HTML. Anything the
// dialect does not list is paragraph text, comments vanish, raw HTML is shown
// as text, quoted lines are boxes and every second-level heading opens a
// coloured part section. Pure functions: any thread, no errors.
namespace HelpMarkdown {

struct Heading {
    int level = 0; // 1 to 6
    QString text; // plain text, formatting markers removed
    QString id; // the anchor on the heading element

    bool operator==(const Heading&) const = default;
};

struct Rendered {
    QString html;
    QList<Heading> headings;
};

// The body markup of a guide text and its headings in document order.
Rendered render(const QString& text);
// The text without its HTML comments (fenced blocks and code spans keep theirs).
QString withoutComments(const QString& text);
// Code spans, links, bold and italic of one block's text.
QString inlineMarkup(const QString& text);
QString escape(const QString& text);
// The base anchor id of a heading text; "section" when nothing is left.
QString slug(const QString& text);
// A heading's text without its formatting markers.
QString plainText(const QString& text);

} // namespace HelpMarkdown
} // namespace vt
