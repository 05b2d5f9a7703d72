#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace vt {

struct CaptureMoment;
class RulesFolder;

// The texts through which a capture moment is shown: the rows of the date
// block, the caution about GPS times and offsets, the uncertain flag and the
// note of a zone estimated at sea. CaptureMoment hands its members on to these.
namespace CaptureMomentText {

// Location, UTC and This Computer.
QList<QPair<QString, QString>> lines(
    const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac);
// The location's offset and this computer's.
QList<QPair<QString, QString>> offsetRows(
    const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac);
std::optional<QString> captureCaution(const CaptureMoment& moment);
bool timeUncertain(const CaptureMoment& moment);
QString seaNote(std::optional<int> offset);
// "UTC+05:30"; a minus sign (U+2212) west of UTC; leftover seconds dropped.
QString offsetText(int seconds);

} // namespace CaptureMomentText
} // namespace vt
