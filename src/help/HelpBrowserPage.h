#pragma once

#include <QString>

namespace vt {

// The guide page rewritten for Qt's rich text, which knows neither custom
// properties, media queries, block borders nor list styles: colours are put in
// for the light or dark appearance, each part's coloured bar, the contents'
// bars and the boxes' frames become table cells, and the contents lose their
// list bullets. Pure.
namespace HelpBrowserPage {

QString page(const QString& html, bool dark);

} // namespace HelpBrowserPage
} // namespace vt
