#pragma once

#include <QString>

namespace vt {

// Finds the path-like runs of a report line, whatever wrote the report: any
// slash with a name character on either side. An absolute path begins at
// its slash; a relative one ("Private Taxes/2024") at the first of the
// single-spaced words before it, a parenthesised part of a name included.
// Either ends at a quote, parenthesis, angle bracket, comma, semicolon or the
// line's end, as the path of a home folder does. "GNU/Linux", the system's
// own name in every report, is no path. One pass, linear in the line.
namespace PathScrub {

QString replacePaths(const QString& line, const QString& mark);

} // namespace PathScrub
} // namespace vt
