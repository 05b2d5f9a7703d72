#pragma once

#include <QString>

namespace vt {

// The user guide as one HTML document, made from its Markdown.
namespace HelpPage {

// The whole document: head, style sheet, contents of the parts and topics, body.
QString page(const QString& text, const QString& title);
// The page's style sheet.
QString styleSheet();

} // namespace HelpPage
} // namespace vt
