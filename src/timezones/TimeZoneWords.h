#pragma once

#include <QString>

#include <optional>

namespace vt {

// The user texts of the time-zone data: alerts, the Time Zones page and the
// short outcome texts of a check.
namespace TimeZoneWords {

QString never();
QString inUse();
QString latestAvailable();
QString lastChecked();
QString rulesExpired();
QString rulesUpToDate();
// Beside a "Last checked" of "Never", where "up to date" would claim a check.
QString rulesNotChecked();
QString mapExpired();
QString mapUpToDate();
QString mapNotChecked();

// "waiting for <service>’s limit"
QString waitingFor(const QString& service);

// The alerts' message texts.
QString cantCheckMessage();
QString cantReadSystemMessage();
QString cantCheckMapMessage();

// The alerts' informative texts; the day is the rules' date in long style.
QString cantCheckText();
QString cantReadSystemText(const std::optional<QString>& rulesDay);
QString cantCheckMapText();

QString ok();

} // namespace TimeZoneWords
} // namespace vt
