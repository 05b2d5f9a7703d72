#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vt {

class TimeZoneData;

// The texts of the Settings window's "Time Zones" page: which rules and which
// map are in use, the latest available, when each was last checked and
// whether each has expired. Reads only.
namespace TimeZonesPage {

struct Row {
    QString label;
    QString value;
    bool operator==(const Row&) const = default;
};

struct Text {
    QList<Row> rulesRows; // three rows
    QString rulesStatus;
    QList<Row> mapRows; // three rows
    QString mapStatus;
    bool operator==(const Text&) const = default;
};

Text text(TimeZoneData& data, const QDateTime& now);

// A map date as shown: "Never" for none, a "yyyy-MM-dd" day in the user's
// style, anything else as stored.
QString mapDayText(const std::optional<QString>& day);

} // namespace TimeZonesPage
} // namespace vt
