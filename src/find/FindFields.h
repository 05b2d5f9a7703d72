#pragma once

#include "find/FindNode.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::FindQuery {

// The field names of the query language and the reading of field terms
// (title:cat, width>1000, size<=2MB, date:2019-06..2019-08, kind:video).
// The tables are made once, on first use, and only read afterwards.

// Field name to the record text keys it searches.
const QHash<QString, QList<int>>& textPrefixes();
const QSet<QString>& numberPrefixes();
const QSet<QString>& datePrefixes();
const QSet<QString>& enumPrefixes();
// Kind word to the record's kind.
const QHash<QString, QString>& kindWords();
// The label words in label order: "red" is label 1, "grey" label 9.
const QStringList& labelNames();
const QHash<QString, QString>& labelAliases();

bool isField(const QString& lowerName);
Op op(const QString& operatorText);

// The node of one field term; none when the value cannot be read.
std::optional<Node> fieldNode(
    const QString& field, const QString& operatorText, const QString& value, bool matchCase, bool quoted);

// A number, with file-size units for "filesize" (megabytes of 1,000,000 bytes).
std::optional<double> numberValue(const QString& text, const QString& key, bool decimalComma);

// The time zone a period is read in.
enum class PeriodClock { capture, local };
struct Period {
    qint64 start = 0; // milliseconds since 1970, inclusive
    qint64 end = 0; // exclusive
};
// "2019", "2019-06" or "2019-06-15": that whole year, month or day.
std::optional<Period> period(const QString& text, PeriodClock clock);

} // namespace vt::FindQuery
