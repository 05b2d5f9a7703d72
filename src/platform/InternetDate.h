#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vt {

// ISO 8601 internet date-times ("2023-05-06T07:08:09Z", "…T07:08:09+02:00"):
// written in UTC with whole seconds, read strictly with or without a fraction.
namespace InternetDate {

QString text(const QDateTime& instant);
// Full date, "T", time and a zone ("Z", "+hh:mm" or "+hhmm"). With
// `fractionalSeconds` the seconds must carry a fraction; without it they must not.
std::optional<QDateTime> parse(const QString& text, bool fractionalSeconds);

} // namespace InternetDate
} // namespace vt
