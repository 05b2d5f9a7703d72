#pragma once

#include "find/GPSQuery.h"

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

namespace vt::FindQuery {

// A text term prepared once when the query is read: the folded needle, the
// expression of a quoted phrase, the wildcard scalars of an unquoted needle
// with "*" or "?", and the text read as one coordinate, if it reads as one.
struct TextPattern {
    QString needle;
    std::optional<QRegularExpression> regex;
    std::optional<std::vector<char32_t>> wildcard;
    bool matchCase = false;
    std::optional<GPSQuery> gps;

    TextPattern() = default;
    TextPattern(const QString& text, bool matchCase, bool quoted, bool gpsOnly);

    // A pattern that searches the text as it is: folded, nothing more.
    static TextPattern plain(const QString& text, bool matchCase);

    // Whether the value holds the pattern.
    bool matchesText(const QString& value) const;

    // "*" is any run of non-space characters, "?" one, the rest itself;
    // unanchored.
    static bool wildcardSearch(const std::vector<char32_t>& pattern, const QString& text);
};

} // namespace vt::FindQuery
