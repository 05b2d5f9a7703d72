/*
 * Turns a finished guide page into markup that Qt's rich text can draw, by matching exact tags
 * rather than parsing. page() cuts out the title and the main content; body() walks that content
 * once, copying text through and replacing the tags it knows, and calls contents() when it meets
 * the navigation list. Bars come from barOpening() and kBarClosing, which must be written in
 * pairs. A change to class names or attribute order in the incoming HTML needs a matching change
 * in the patterns here.
 */
#include "help/HelpBrowserPage.h"

#include "help/HelpPage.h"

#include <QRegularExpression>

namespace vt::HelpBrowserPage {

namespace {

// A fixed-width cell: a coloured bar, or empty room.
QString cell(int width, const QString& colour = {})
{
    QString td = QStringLiteral("<td width=\"%1\"").arg(width);
    if (!colour.isEmpty())
        td += QStringLiteral(" style=\"background-color: ") + colour + QLatin1Char('"');
    return td + QStringLiteral("></td>");
}

// A row of a bar (or room) beside the content, opened up to the content's cell.
QString barOpening(const QString& band, int bar, int gap, const QString& style = {})
{
    // Leaves the last cell, its row and the table open: the caller writes the content and then
    // kBarClosing. A bar of 0 drops the coloured cell and keeps the gap, as the rows outside parts
    // need.
    QString table = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"");
    if (!style.isEmpty())
        table += QStringLiteral(" style=\"") + style + QLatin1Char('"');
    table += QStringLiteral("><tr>");
    if (bar > 0)
        table += cell(bar, band);
    return table + cell(gap) + QStringLiteral("<td>");
}

// Ends one cell, row and table, which also fits the frame of a box.
const QString kBarClosing = QStringLiteral("</td></tr></table>\n");

// The sheet the rich text understands, its colours resolved.
QString styleSheet(bool dark)
{
    const auto c = [dark](const char* name) { return HelpPage::colour(QLatin1String(name), dark); };
    // One arg() call fills all the markers in a single pass, and %3 gets the code colour both
    // times. The percent sign in 150% has no digit after it, so it is left alone.
    return QStringLiteral("body { font-size: 14px; color: %1; background-color: %2; }\n"
                          "h1 { font-size: 26px; margin-top: 8px; margin-bottom: 12px; }\n"
                          "h2 { font-size: 20px; margin-top: 12px; margin-bottom: 8px; }\n"
                          "h3 { font-size: 16px; margin-top: 22px; margin-bottom: 6px; }\n"
                          "h4, h5, h6 { font-size: 14px; margin-top: 18px; margin-bottom: 4px; }\n"
                          "p { margin-top: 8px; margin-bottom: 8px; line-height: 150%; }\n"
                          "ul, ol { margin-top: 6px; margin-bottom: 6px; }\n"
                          "li { margin-top: 3px; margin-bottom: 3px; line-height: 150%; }\n"
                          "code { font-family: monospace; font-size: 12.5px; background-color: %3; }\n"
                          "pre { font-family: monospace; font-size: 12.5px; background-color: %3; }\n"
                          "a { color: %4; text-decoration: none; }\n"
                          "th { font-weight: bold; }\n")
        .arg(c("text"), c("bg"), c("code"), c("link"));
}

// The contents, from the page's own list of parts and topics: each part a
// bar in its band colour beside its title and topics, without bullets.
QString contents(const QString& nav, bool dark)
{
    // Group 1 is the part number, 2 the link, 3 the title and 4 the topics. A part without topics
    // leaves group 4 empty, so the inner loop writes nothing. The dot does not match a line break,
    // so an entry must stand on one line to be found.
    static const QRegularExpression part(QStringLiteral(
        "<li class=\"toc-part part-(\\d+)\"><a class=\"toc-part-title\" href=\"([^\"]*)\">(.*?)</a>"
        "(?:<ul class=\"toc-topics\">(.*?)</ul>)?</li>"));
    static const QRegularExpression topic(QStringLiteral("<li><a href=\"([^\"]*)\">(.*?)</a></li>"));
    const QString rule = HelpPage::colour(QStringLiteral("rule"), dark);
    const QString text = HelpPage::colour(QStringLiteral("text"), dark);
    QString out = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"14\" "
                                 "style=\"border-collapse: collapse; border-style: solid; border-color: ")
        + rule
        + QStringLiteral("; margin-top: 16px; margin-bottom: 8px;\"><tr><td>"
                         "<p style=\"font-size: 18px; font-weight: bold; margin-top: 0px; margin-bottom: "
                         "10px;\">Contents</p>");
    for (auto it = part.globalMatch(nav); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int number = m.captured(1).toInt();
        out += barOpening(HelpPage::bandColour(number, dark), 4, 10, QStringLiteral("margin-bottom: 12px;"));
        out += QStringLiteral(
                   "<p style=\"font-size: 15px; font-weight: bold; margin-top: 0px; margin-bottom: "
                   "0px;\"><a href=\"")
            + m.captured(2) + QStringLiteral("\" style=\"color: ") + HelpPage::inkColour(number, dark)
            + QStringLiteral(";\">") + m.captured(3) + QStringLiteral("</a></p>");
        for (auto t = topic.globalMatch(m.captured(4)); t.hasNext();) {
            const QRegularExpressionMatch n = t.next();
            out += QStringLiteral("<p style=\"font-size: 13.5px; margin-top: 2px; margin-bottom: 0px; "
                                  "margin-left: 20px;\"><a href=\"")
                + n.captured(1) + QStringLiteral("\" style=\"color: ") + text + QStringLiteral(";\">")
                + n.captured(2) + QStringLiteral("</a></p>");
        }
        out += kBarClosing;
    }
    return out + QStringLiteral("</td></tr></table>\n");
}

// The body: parts with their bars, boxes framed in their part's band colour
// (the link colour outside any part), text outside the parts lined up with
// the text inside them, and no rules.
QString body(const QString& html, bool dark)
{
    // Whatever is not listed here, closing table tags included, lies between two marks and is
    // copied by text(). The nav is taken whole, so its list is replaced rather than copied; it too
    // must stand on one line.
    static const QRegularExpression marks(
        QStringLiteral("<section class=\"part part-(\\d+)\">\\n?|</section>\\n?|"
                       "<blockquote class=\"box\">|</blockquote>\\n?|"
                       "<nav class=\"toc\">.*?</nav>|<hr>\\n?|<table>|<th>|<td>"));
    const QString rule = HelpPage::colour(QStringLiteral("rule"), dark);
    const QString fill = HelpPage::colour(QStringLiteral("code"), dark);
    // Has to equal the bar and gap passed to barOpening() for a part, or text outside the parts
    // would not line up with text in them.
    const int gutter = 5 + 16; // the part bar and the room beside it
    QString out;
    int part = 0; // the open part, 0 outside
    bool outside = false; // a row of room is open for text outside the parts
    qsizetype at = 0;
    const auto text = [&](QStringView piece) {
        // White space is copied without opening a row, as it would otherwise draw an empty table
        // between two marks.
        if (piece.trimmed().isEmpty()) {
            out += piece;
            return;
        }
        if (part == 0 && !outside) {
            out += barOpening({}, 0, gutter);
            outside = true;
        }
        out += piece;
    };
    // Does nothing when no row is open, so callers need no check. A part's own row is closed by
    // its section end tag instead.
    const auto closeOutside = [&] {
        if (outside)
            out += kBarClosing;
        outside = false;
    };
    for (auto it = marks.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text before a mark goes out first, as it belongs to the row open so far. With at = 30
        // and a mark from 40 to 52, characters 30 to 39 are copied and at becomes 52.
        text(QStringView(html).mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const QString mark = m.captured();
        if (mark.startsWith(QLatin1String("<section"))) {
            // The room row must end before the part's table starts, or the part would be nested in
            // it and sit 21 pixels too far right.
            closeOutside();
            part = m.captured(1).toInt();
            // The part's title has a rule above it, where the bar begins.
            out += barOpening(HelpPage::bandColour(part, dark), 5, 16, QStringLiteral("margin-top: 32px;"))
                + QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td "
                                 "style=\"background-color: ")
                + rule + QStringLiteral("; font-size: 1px;\"></td></tr></table>");
        } else if (mark.startsWith(QLatin1String("</section"))) {
            out += kBarClosing;
            part = 0;
        } else if (mark.startsWith(QLatin1String("<blockquote"))) {
            text(QString());
            // A box with no text before it still needs the row of room, or its frame would start
            // left of the text. The contents below do the same.
            if (part == 0 && !outside) {
                out += barOpening({}, 0, gutter);
                outside = true;
            }
            const QString band = part > 0 ? HelpPage::bandColour(part, dark)
                                          : HelpPage::colour(QStringLiteral("link"), dark);
            out += QStringLiteral("<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"10\" "
                                  "style=\"border-collapse: collapse; border-style: solid; border-color: ")
                + band
                + QStringLiteral(
                    "; margin-top: 14px; margin-bottom: 14px;\"><tr><td style=\"background-color: ")
                + fill + QStringLiteral(";\">");
        } else if (mark.startsWith(QLatin1String("</blockquote"))) {
            out += kBarClosing;
        } else if (mark.startsWith(QLatin1String("<nav"))) {
            if (part == 0 && !outside) {
                out += barOpening({}, 0, gutter);
                outside = true;
            }
            out += contents(mark, dark);
        } else if (mark.startsWith(QLatin1String("<hr"))) {
            // Rules are written by the renderer but never shown.
        } else if (mark == QLatin1String("<table>")) {
            out += QStringLiteral(
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse: "
                       "collapse; border-style: solid; border-color: ")
                + rule + QStringLiteral("; margin-top: 10px; margin-bottom: 10px;\">");
        } else if (mark == QLatin1String("<th>")) {
            out += QStringLiteral("<th align=\"left\" valign=\"top\">");
        } else {
            out += QStringLiteral("<td valign=\"top\">");
        }
    }
    text(QStringView(html).mid(at));
    closeOutside();
    return out;
}

} // namespace

QString page(const QString& html, bool dark)
{
    // The first opening and last closing main tag bound the content; if either is missing, the
    // whole input goes to body(). The 6 is the opening tag's length: with the tags at 100 and 500,
    // 394 characters are taken from 106 on.
    const qsizetype open = html.indexOf(QStringLiteral("<main>"));
    const qsizetype close = html.lastIndexOf(QStringLiteral("</main>"));
    const qsizetype titleAt = html.indexOf(QStringLiteral("<title>"));
    const qsizetype titleEnd = html.indexOf(QStringLiteral("</title>"));
    // The title is copied with its tags, 8 being the length of the end tag; if there is none, the
    // new head goes without.
    const QString title
        = titleAt >= 0 && titleEnd > titleAt ? html.mid(titleAt, titleEnd + 8 - titleAt) : QString();
    const QString main = open >= 0 && close > open ? html.mid(open + 6, close - open - 6) : html;
    return QStringLiteral("<html><head><meta charset=\"utf-8\">") + title + QStringLiteral("<style>")
        + styleSheet(dark) + QStringLiteral("</style></head><body>") + body(main, dark)
        + QStringLiteral("</body></html>");
}

} // namespace vt::HelpBrowserPage
