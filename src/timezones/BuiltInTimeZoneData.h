#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The description file "TimeZoneData.json" of the built-in time-zone data.
struct BuiltInTimeZoneData {
    QString mapVersion;
    QString mapDate;
    QString mapSHA256;
    QString rulesVersion;
    QString rulesDate;
    QString made;

    bool operator==(const BuiltInTimeZoneData&) const = default;

    // Every one of the six keys is required and must be a string.
    static std::optional<BuiltInTimeZoneData> decoded(const QByteArray& json);
};

} // namespace vt
