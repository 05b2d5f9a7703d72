#pragma once

#include <QString>

namespace vt {

// Texts shown as the titles of menus, menu items and buttons. The toolkit
// takes an "&" in such a title as the mark of the next letter's mnemonic, so
// "Dates & Times" would read "Dates _Times".
namespace MenuText {

// The title that shows the text as written: every "&" doubled.
QString escaped(const QString& text);

} // namespace MenuText
} // namespace vt
