/*
 * Decides when a picture or movie was taken by weighing the device clock, a recorded offset, GPS
 * time and the time zone at the position. resolve does this in a fixed order of trust and yields
 * local time, UTC and offset in seconds, leaving unset what cannot be known. Local times are
 * wall-clock readings counted as if they were UTC, so local = utc + offset holds whenever all
 * three are set. Equality and hash on Inputs let them serve as a key, rawValue and the "From"
 * methods turn the enums into words and back, and the last methods hand a finished moment to
 * CaptureMomentText.
 */
#include "capture/CaptureMoment.h"

#include "capture/CaptureClock.h"
#include "capture/CaptureMomentText.h"
#include "capture/CaptureWords.h"
#include "timezones/RulesFolder.h"

#include <QHashFunctions>

#include <cmath>

namespace vt {

// resolve compares a source with these labels as a whole, so a source that differs in a single
// character is treated as some other field.
const QString CaptureMoment::kExifOriginal = QStringLiteral("EXIF DateTimeOriginal");
const QString CaptureMoment::kIPhoneCreation = QStringLiteral("iPhone creationdate");
const QString CaptureMoment::kPDFCreation = QStringLiteral("PDF CreationDate");
const QString CaptureMoment::kGoProLocal = QStringLiteral("GoPro CreationDate (local clock)");
// The part before the dash equals CaptureDates::kQuickTimeUTC, which utcVideoClock accepts as a
// prefix.
const QString CaptureMoment::kQuickTimeUTC
    = QStringLiteral("QuickTime CreateDate (UTC) \u2014 may be the conversion time");

namespace {

// An optional sign and at least one digit, nothing else.
std::optional<int> integer(QStringView text)
{
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        start = 1;
    }
    if (start >= text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // There is no overflow check, so callers must pass few digits; seconds passes two
        // characters at a time.
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

bool sameReal(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    // NaN counts as equal to NaN, otherwise Inputs holding one would not equal themselves and
    // could not be found again as a key.
    return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

} // namespace

// Must cover the same fields as qHash below: a field hashed but not compared would give equal
// inputs different hashes.
bool CaptureMoment::Inputs::operator==(const Inputs& o) const
{
    return clock == o.clock && offset == o.offset && source == o.source && clockIsUTC == o.clockIsUTC
        && sameReal(gpsUTC, o.gpsUTC) && gpsTimeIncluded == o.gpsTimeIncluded && gpsValid == o.gpsValid
        && zone == o.zone && gpsRejected == o.gpsRejected && gpsInvalid == o.gpsInvalid
        && software == o.software && makerOffset == o.makerOffset && subseconds == o.subseconds;
}

std::size_t qHash(const CaptureMoment::Inputs& in, std::size_t seed)
{
    const auto combine = [](std::size_t h, const auto& value) {
        // The result depends on the order of the calls, so the same text in clock and in offset
        // leads to different hashes.
        return h ^ (::qHash(value, 0) + 0x9e3779b9u + (h << 6) + (h >> 2));
    };
    const auto text = [&](const std::optional<QString>& t) {
        // Mixing in the presence first tells a missing text from an empty one.
        seed = combine(seed, t.has_value());
        if (t)
            seed = combine(seed, *t);
    };
    text(in.clock);
    text(in.offset);
    text(in.source);
    seed = combine(seed, in.clockIsUTC);
    seed = combine(seed, in.gpsUTC.has_value());
    // sameReal treats all NaNs as equal whatever their bits, so a NaN adds nothing beyond the
    // presence mixed in above.
    if (in.gpsUTC && !std::isnan(*in.gpsUTC))
        seed = combine(seed, *in.gpsUTC == 0 ? 0.0 : *in.gpsUTC); // -0 equals 0
    seed = combine(seed, in.gpsTimeIncluded);
    seed = combine(seed, in.gpsValid);
    text(in.zone);
    seed = combine(seed, in.gpsRejected);
    seed = combine(seed, in.gpsInvalid);
    text(in.software);
    text(in.makerOffset);
    text(in.subseconds);
    return seed;
}

const QStringList& CaptureMoment::editingApps()
{
    // isEditingApp looks for these anywhere in the software text, ignoring case, so a short entry
    // can match inside a longer word. The space that ends one entry counts: "Version1.2" would
    // contain that entry without its space, but does not with it.
    static const QStringList apps {
        QStringLiteral("Photoshop"),
        QStringLiteral("Lightroom"),
        QStringLiteral("Photo Mechanic"),
        QStringLiteral("Capture One"),
        QStringLiteral("GIMP"),
        QStringLiteral("Affinity"),
        QStringLiteral("Pixelmator"),
        QStringLiteral("Luminar"),
        QStringLiteral("darktable"),
        QStringLiteral("RawTherapee"),
        QStringLiteral("ACDSee"),
        QStringLiteral("DxO"),
        QStringLiteral("ON1 "),
        QStringLiteral("Snapseed"),
        QStringLiteral("PaintShop"),
        QStringLiteral("Paint Shop"),
        QStringLiteral("Corel"),
        QStringLiteral("Aperture"),
        QStringLiteral("iPhoto"),
        QStringLiteral("Picasa"),
        QStringLiteral("digiKam"),
        QStringLiteral("XnView"),
        QStringLiteral("IrfanView"),
        QStringLiteral("Topaz"),
        QStringLiteral("Polarr"),
        QStringLiteral("VSCO"),
        QStringLiteral("PhotoScape"),
        QStringLiteral("Photo Supreme"),
        QStringLiteral("Mylio"),
        QStringLiteral("Excire"),
    };
    return apps;
}

// Expects the canonical "+HH:MM" and returns signed seconds: "-05:30" gives 5 * 3600 + 30 * 60 =
// 19800, then -19800. The length test keeps both slices in range, and a first character other than
// '-' counts as plus.
std::optional<int> CaptureMoment::seconds(const std::optional<QString>& text)
{
    if (!text || text->size() != 6)
        return std::nullopt;
    const auto hours = integer(QStringView(*text).sliced(1, 2));
    const auto minutes = integer(QStringView(*text).sliced(4, 2));
    if (!hours || !minutes)
        return std::nullopt;
    const int value = *hours * 3600 + *minutes * 60;
    return text->startsWith(QLatin1Char('-')) ? -value : value;
}

// The fraction of x as up to three digits without trailing zeros: 12.25 gives "25", 12.05 gives
// "05". None when it is below one millisecond.
std::optional<QString> CaptureMoment::fractionDigits(double x)
{
    // The small addition makes up for binary rounding: a stored .123 may come out as 122.9999 and
    // would otherwise drop to 122.
    const double ms = std::floor((x - std::floor(x)) * 1000 + 0.001);
    // Written as a negated range so that NaN, which also arises from an infinite x, ends here and
    // never reaches the cast. A fraction that rounds up to 1000 gives none too, as the whole
    // second is not carried.
    if (!(ms >= 1 && ms <= 999))
        return std::nullopt;
    QString digits = QString::asprintf("%03d", static_cast<int>(ms));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

bool CaptureMoment::gpsValid(std::optional<double> latitude, std::optional<double> longitude, bool fixVoid)
{
    // Finiteness is tested first because NaN compares false with the limits below and would pass
    // them.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return false;
    if (std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return false;
    if (fixVoid)
        return false;
    // Exactly 0, 0 is taken as no position; a zero in just one coordinate is valid.
    return !(*latitude == 0 && *longitude == 0);
}

bool CaptureMoment::isEditingApp(const std::optional<QString>& software)
{
    if (!software || software->isEmpty())
        return false;
    for (const QString& app : editingApps())
        if (software->contains(app, Qt::CaseInsensitive))
            return true;
    return false;
}

// timeSourceFrom finds a source by comparing these words, so they must differ from one another.
QString CaptureMoment::rawValue(TimeSource source)
{
    switch (source) {
    case TimeSource::deviceClock:
        return CaptureWords::deviceClock();
    case TimeSource::gpsClock:
        return CaptureWords::gpsClock();
    case TimeSource::movieDateMaybeConverted:
        return CaptureWords::movieDateMaybeConverted();
    }
    return {};
}

QString CaptureMoment::rawValue(OffsetSource source)
{
    switch (source) {
    case OffsetSource::tag:
        return CaptureWords::offsetTag();
    case OffsetSource::makerNotes:
        return CaptureWords::offsetMakerNotes();
    case OffsetSource::gps:
        return CaptureWords::offsetGPS();
    case OffsetSource::notTrusted:
        return CaptureWords::offsetNotTrusted();
    case OffsetSource::invalid:
        return CaptureWords::offsetInvalid();
    case OffsetSource::unknown:
        return CaptureWords::offsetNotRecorded();
    }
    return {};
}

// Relies on the enumerators' numeric order: value 0 gives "a" and value 3 gives "d". Reordering
// them would change the meaning of texts written earlier.
QString CaptureMoment::rawValue(Case rule)
{
    return QString(QChar(u'a' + static_cast<int>(rule)));
}

// Searches through rawValue, so the words are defined once. A new enumerator must join this list
// as well, or its word reads back as none.
std::optional<CaptureMoment::TimeSource> CaptureMoment::timeSourceFrom(const QString& raw)
{
    for (auto source : { TimeSource::deviceClock, TimeSource::gpsClock, TimeSource::movieDateMaybeConverted })
        if (rawValue(source) == raw)
            return source;
    return std::nullopt;
}

std::optional<CaptureMoment::OffsetSource> CaptureMoment::offsetSourceFrom(const QString& raw)
{
    for (auto source : { OffsetSource::tag, OffsetSource::makerNotes, OffsetSource::gps,
             OffsetSource::notTrusted, OffsetSource::invalid, OffsetSource::unknown })
        if (rawValue(source) == raw)
            return source;
    return std::nullopt;
}

std::optional<CaptureMoment::Case> CaptureMoment::caseFrom(const QString& raw)
{
    for (auto rule : { Case::a, Case::b, Case::c, Case::d, Case::e })
        if (rawValue(rule) == raw)
            return rule;
    return std::nullopt;
}

namespace {

// The largest gap that still counts as agreement: 449 seconds passes, 450 does not.
constexpr std::int64_t kTagDisagreeSeconds = 449;
// 50400 seconds is 14 hours. The device clock is local while GPS time is UTC, so they may differ
// by a whole offset; a clock exactly 14 hours ahead still passes.
constexpr std::int64_t kClockFarSeconds = 50400;

// Keeps the digits and drops everything else. Trailing zeros stay, unlike in fractionDigits.
std::optional<QString> digitsOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits;
    for (const QChar c : *text)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

// Goes through the canonical form that seconds needs: "+0530" becomes "+05:30" and then 19800.
// None when the text is missing or unreadable.
std::optional<int> recordedOffset(const std::optional<QString>& text)
{
    return CaptureMoment::seconds(CaptureClock::offsetText(text));
}

bool farApart(std::int64_t a, std::int64_t b, std::int64_t limit)
{
    return (a > b ? a - b : b - a) > limit;
}

} // namespace

// Takes the first that applies: a UTC clock, a trusted recorded offset, GPS time with zone rules,
// GPS time alone, the clock with zone rules, the clock with a maker offset, the bare clock.
// Returns none only when there is neither a readable clock nor a usable GPS time.
std::optional<CaptureMoment> CaptureMoment::resolve(
    const Inputs& in, const std::shared_ptr<RulesFolder>& folder)
{
    // 1. Rules of the zone at a usable position; a zone the folder lacks is no zone.
    std::shared_ptr<const ZoneRules> rules;
    std::optional<QString> zoneName;
    if (in.gpsValid && in.zone && folder) {
        rules = folder->zone(*in.zone);
        // The name is kept only along with its rules, so a moment never names a zone that did not
        // supply its offset.
        if (rules)
            zoneName = in.zone;
    }
    // 2. GPS time.
    std::optional<std::int64_t> gpsTime;
    std::optional<QString> gpsSubseconds;
    // The finite test must precede the cast, as converting NaN or infinity to an integer is
    // undefined. Rounding down suits times before 1970 too: -0.25 becomes second -1 with
    // subseconds "75".
    if (in.gpsValid && in.gpsTimeIncluded && in.gpsUTC && std::isfinite(*in.gpsUTC)) {
        gpsTime = static_cast<std::int64_t>(std::floor(*in.gpsUTC));
        gpsSubseconds = fractionDigits(*in.gpsUTC);
    }
    // 3. and 4. The device clock and its subseconds.
    std::optional<std::int64_t> clock;
    // A clock that does not parse stays unset and is treated below as if none had been recorded.
    if (in.clock)
        if (const auto parsed = CaptureClock::parser().date(*in.clock))
            clock = parsed->toSecsSinceEpoch();
    const std::optional<QString> clockSubseconds = digitsOf(in.subseconds);
    // 5. A clock that cannot belong to the GPS time.
    const bool clockFar = clock && gpsTime && !in.clockIsUTC && farApart(*clock, *gpsTime, kClockFarSeconds);

    // Needs clock to be set. A clock of 07:08:09 with offset 7200 gives 05:08:09 UTC.
    const auto fromRecordedOffset = [&](int offset, OffsetSource source) {
        CaptureMoment m;
        m.rule = Case::a;
        m.local = *clock;
        m.utc = *clock - offset;
        m.offset = offset;
        m.timeSource = TimeSource::deviceClock;
        m.offsetSource = source;
        m.subseconds = clockSubseconds;
        // A mismatch with GPS time is only flagged; the recorded offset is still used.
        m.tagDisagreesWithGPS = gpsTime && farApart(*m.utc, *gpsTime, kTagDisagreeSeconds);
        return m;
    };

    std::optional<CaptureMoment> moment;
    std::optional<QString> ignored;
    if (in.clockIsUTC && clock) {
        // A. A clock recorded in UTC.
        CaptureMoment m;
        m.rule = Case::d;
        m.utc = *clock;
        m.timeSource
            = in.source == kQuickTimeUTC ? TimeSource::movieDateMaybeConverted : TimeSource::deviceClock;
        m.subseconds = clockSubseconds;
        // The instant is already known here, so the zone only supplies the local time. Without
        // rules, local and offset stay unset, and a recorded offset is not consulted.
        if (rules) {
            m.offset = rules->offsetAtUTC(*clock);
            m.local = *clock + *m.offset;
            m.offsetSource = OffsetSource::gps;
            m.zone = zoneName;
        } else {
            m.offsetSource = OffsetSource::unknown;
        }
        moment = m;
    } else {
        // B. An offset recorded with the clock, when it can be read and trusted.
        if (!in.clockIsUTC && clock && in.offset) {
            if (const auto offset = recordedOffset(in.offset)) {
                const QString recorded = *in.offset;
                bool use = false;
                // Trust depends on who wrote the offset. An EXIF offset is used unless the
                // software is an editing app, iPhone and PDF offsets are used as they are, and one
                // from any other or no source is set aside with a remark.
                if (in.source == kExifOriginal) {
                    if (isEditingApp(in.software))
                        ignored = CaptureWords::writtenByEditingApp(recorded, *in.software);
                    else
                        use = true;
                } else if (in.source == kIPhoneCreation || in.source == kPDFCreation) {
                    use = true;
                } else {
                    ignored = CaptureWords::writtenByExportingApp(
                        recorded, in.source.value_or(CaptureWords::unknownField()));
                }
                if (use)
                    moment = fromRecordedOffset(*offset, OffsetSource::tag);
            }
        }
        // C. No usable recorded offset.
        if (!moment) {
            // With GPS time and rules at hand, the local time comes from GPS and not from the
            // device clock, even if a clock was recorded.
            if (gpsTime && rules) {
                CaptureMoment m;
                m.rule = Case::b;
                m.utc = *gpsTime;
                m.offset = rules->offsetAtUTC(*gpsTime);
                m.local = *gpsTime + *m.offset;
                m.timeSource = TimeSource::gpsClock;
                m.offsetSource = OffsetSource::gps;
                m.zone = zoneName;
                m.subseconds = gpsSubseconds;
                moment = m;
            } else if (gpsTime && !clock) {
                CaptureMoment m;
                m.rule = Case::e;
                m.utc = *gpsTime;
                m.timeSource = TimeSource::gpsClock;
                m.offsetSource = OffsetSource::unknown;
                m.subseconds = gpsSubseconds;
                moment = m;
            } else if (!gpsTime && !clock) {
                return std::nullopt;
            } else if (!gpsTime && rules) {
                // The clock is set here, since the branch before returned without one. A
                // wall-clock reading can occur twice or not at all when clocks change, so the
                // offset comes with a note that is passed on.
                const ZoneRules::Resolved resolved = rules->resolveLocal(*clock);
                CaptureMoment m;
                m.rule = Case::c;
                m.local = *clock;
                m.utc = *clock - resolved.offset;
                m.offset = resolved.offset;
                m.timeSource = TimeSource::deviceClock;
                m.offsetSource = OffsetSource::gps;
                m.zone = zoneName;
                m.localNote = resolved.note;
                m.subseconds = clockSubseconds;
                moment = m;
            } else {
                // Reached only with a clock and without zone rules, which is why the clock can be
                // dereferenced. GPS time may still be present and then serves just for the
                // comparison in fromRecordedOffset.
                const auto maker = (in.source == kExifOriginal || in.source == kGoProLocal)
                    ? recordedOffset(in.makerOffset)
                    : std::nullopt;
                if (maker) {
                    moment = fromRecordedOffset(*maker, OffsetSource::makerNotes);
                } else {
                    CaptureMoment m;
                    m.rule = Case::e;
                    m.local = *clock;
                    m.timeSource = TimeSource::deviceClock;
                    m.offsetSource = OffsetSource::unknown;
                    m.subseconds = clockSubseconds;
                    moment = m;
                }
            }
            // Each branch above has set moment or returned. The remark about a set-aside offset
            // goes along whichever source replaced it.
            moment->ignoredOffset = ignored;
        }
    }
    // 7. Say why a position gave no offset.
    if (moment->offsetSource == OffsetSource::unknown && in.gpsRejected)
        moment->offsetSource = in.gpsInvalid ? OffsetSource::invalid : OffsetSource::notTrusted;
    // 8.
    moment->clockFarFromGPS = clockFar;
    return moment;
}

// This and the methods below only forward to CaptureMomentText, so changes to wording belong there
// and changes to the decision in resolve.
QList<QPair<QString, QString>> CaptureMoment::lines(
    const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const
{
    return CaptureMomentText::lines(*this, rules, thisMac);
}

QList<QPair<QString, QString>> CaptureMoment::offsetRows(
    const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const
{
    return CaptureMomentText::offsetRows(*this, rules, thisMac);
}

std::optional<QString> CaptureMoment::captureCaution() const
{
    return CaptureMomentText::captureCaution(*this);
}

bool CaptureMoment::timeUncertain() const
{
    return CaptureMomentText::timeUncertain(*this);
}

QString CaptureMoment::seaNote(std::optional<int> offset)
{
    return CaptureMomentText::seaNote(offset);
}

// Takes signed seconds as returned by seconds, unlike CaptureClock::offsetText, which reads a
// recorded text.
QString CaptureMoment::offsetText(int seconds)
{
    return CaptureMomentText::offsetText(seconds);
}

} // namespace vt
