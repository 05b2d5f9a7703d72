#pragma once

#include <QString>

namespace vt {

// The user guide as one HTML document, made from its Markdown.
namespace HelpPage {

// The whole document: head, style sheet, contents of the parts and topics, body.
QString page(const QString& text, const QString& title);
// The page's style sheet.
QString styleSheet();

// The style sheet's colours: "text", "muted", "rule", "code", "link" and "bg";
// and a part's band and title colours, parts counted from 1.
QString colour(const QString& name, bool dark);
QString bandColour(int part, bool dark);
QString inkColour(int part, bool dark);

} // namespace HelpPage
} // namespace vt
