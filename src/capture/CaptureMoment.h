#pragma once

#include "timezones/ZoneRules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vt {

class RulesFolder;

// The capture time an item is shown, sorted and found by: local wall-clock time
// at the place of capture, UTC instant, the offset between them, where each came
// from, and what was set aside. A pure function of its inputs and the rules.
struct CaptureMoment {
    enum class TimeSource { deviceClock, gpsClock, movieDateMaybeConverted };
    enum class OffsetSource { tag, makerNotes, gps, notTrusted, invalid, unknown };
    enum class Case { a, b, c, d, e };

    // Everything the resolution looks at; equal inputs give equal moments.
    struct Inputs {
        std::optional<QString> clock; // "yyyy:MM:dd HH:mm:ss"
        std::optional<QString> offset; // as recorded
        std::optional<QString> source; // label of the field the clock came from
        bool clockIsUTC = false;
        std::optional<double> gpsUTC; // seconds since 1970
        bool gpsTimeIncluded = false;
        bool gpsValid = false; // valid and trusted
        std::optional<QString> zone;
        bool gpsRejected = false; // a position that is invalid or not trusted
        bool gpsInvalid = false;
        std::optional<QString> software;
        std::optional<QString> makerOffset;
        std::optional<QString> subseconds;

        bool operator==(const Inputs& other) const;
    };

    std::optional<std::int64_t> local; // wall-clock seconds counted as if UTC
    std::optional<std::int64_t> utc;
    std::optional<int> offset; // seconds east of UTC
    TimeSource timeSource = TimeSource::deviceClock;
    OffsetSource offsetSource = OffsetSource::unknown;
    Case rule = Case::e;
    std::optional<QString> zone;
    std::optional<QString> subseconds;
    ZoneRules::LocalNote localNote = ZoneRules::LocalNote::normal;
    std::optional<QString> ignoredOffset;
    bool tagDisagreesWithGPS = false; // more than 449 s from the GPS time
    bool clockFarFromGPS = false; // more than 50400 s from the GPS time

    bool operator==(const CaptureMoment&) const = default;

    // Source labels the resolution tells apart.
    static const QString kExifOriginal; // "EXIF DateTimeOriginal"
    static const QString kIPhoneCreation; // "iPhone creationdate"
    static const QString kPDFCreation; // "PDF CreationDate"
    static const QString kGoProLocal; // "GoPro CreationDate (local clock)"
    static const QString kQuickTimeUTC; // "QuickTime CreateDate (UTC) — may be the conversion time"

    // Application-name fragments searched for in software tags, in order.
    static const QStringList& editingApps();

    // Nothing when there is neither a usable clock nor a usable GPS time.
    static std::optional<CaptureMoment> resolve(
        const Inputs& inputs, const std::shared_ptr<RulesFolder>& rules);

    // "+05:30" as seconds east of UTC; nothing unless six characters with numbers.
    static std::optional<int> seconds(const std::optional<QString>& offsetText);
    // The millisecond digits of a time in seconds, trailing zeros dropped.
    static std::optional<QString> fractionDigits(double seconds);
    static bool gpsValid(std::optional<double> latitude, std::optional<double> longitude, bool fixVoid);
    static bool isEditingApp(const std::optional<QString>& software);

    // The texts of the date block: Location, UTC and This Computer, then the two
    // offsets; handed on to CaptureMomentText.
    QList<QPair<QString, QString>> lines(
        const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const;
    QList<QPair<QString, QString>> offsetRows(
        const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const;
    std::optional<QString> captureCaution() const;
    bool timeUncertain() const;
    static QString seaNote(std::optional<int> offset);
    // "UTC+05:30"; a minus sign (U+2212) west of UTC; leftover seconds dropped.
    static QString offsetText(int seconds);

    // Display texts, which are also the raw values; exact match back.
    static QString rawValue(TimeSource source);
    static QString rawValue(OffsetSource source);
    static QString rawValue(Case rule); // "a" to "e"
    static std::optional<TimeSource> timeSourceFrom(const QString& raw);
    static std::optional<OffsetSource> offsetSourceFrom(const QString& raw);
    static std::optional<Case> caseFrom(const QString& raw);
};

std::size_t qHash(const CaptureMoment::Inputs& inputs, std::size_t seed = 0);

} // namespace vt
