#pragma once

#include <QString>

namespace vt {

// The credits the about window scrolls: "Credits:", then one centred block
// per acknowledged component (name; byline; its web link · "License").
namespace Credits {

// Rich text for a text browser; licence links are "vantorelle://license/<id>".
QString html();

} // namespace Credits
} // namespace vt
