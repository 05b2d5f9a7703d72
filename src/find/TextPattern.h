#pragma once

#include "find/FindStop.h"
#include "find/GPSQuery.h"
#include "find/WildcardPattern.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

namespace vt::FindQuery {

// A text term prepared once when the query is read: the folded needle, the
// expression of a quoted phrase, the wildcard word of an unquoted needle with
// "*" or "?", and the text read as one coordinate, if it reads as one.
struct TextPattern {
    QString needle;
    std::optional<QRegularExpression> regex;
    // The longest word of a phrase: a text without it is not tried on the expression.
    QString phraseWord;
    std::optional<WildcardPattern> wildcard;
    bool matchCase = false;
    std::optional<GPSQuery> gps;

    TextPattern() = default;
    TextPattern(const QString& text, bool matchCase, bool quoted, bool gpsOnly);

    // A pattern that searches the text as it is: folded, nothing more.
    static TextPattern plain(const QString& text, bool matchCase);

    // Whether the value holds the pattern; the stop as for a wildcard search.
    bool matchesText(QStringView value, const FindStop& stop = {}) const;
};

} // namespace vt::FindQuery
