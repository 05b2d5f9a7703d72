/*
 * Gathers the date values a picture, document or movie recorded and picks at most one of them as
 * its capture clock. Each builder copies texts into raw under "Group:Tag" keys, then fills clock
 * and source from the first candidate it can read, with an offset where one was recorded. If no
 * candidate can be read, those fields stay empty while raw keeps what was found. utcVideoClock
 * works the other way round: it rebuilds a movie's UTC clock from a stored label and raw map, so
 * it depends on the keys and labels that video writes.
 */
#include "capture/CaptureDates.h"

#include "platform/ImageProperties.h"
#include "platform/InternetDate.h"
#include "platform/TextTrim.h"
#include "platform/XmpTree.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace vt {

// Labels are matched as text. utcVideoClock looks for the two UTC ones as prefixes, and
// CaptureMoment::resolve picks its rule by labels of its own, four of them spelled as here, so a
// label changed in one place no longer matches in the other.
const QString CaptureDates::kExifOriginal = QStringLiteral("EXIF DateTimeOriginal");
const QString CaptureDates::kPDFCreation = QStringLiteral("PDF CreationDate");
const QString CaptureDates::kIPhoneCreation = QStringLiteral("iPhone creationdate");
const QString CaptureDates::kUserDataDate = QStringLiteral("UserData date");
const QString CaptureDates::kUserDataDateUTC = QStringLiteral("UserData date (UTC)");
const QString CaptureDates::kQuickTimeUTC = QStringLiteral("QuickTime CreateDate (UTC)");
const QString CaptureDates::kGoProLocal = QStringLiteral("GoPro CreationDate (local clock)");

namespace {

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Unsigned types have their own branch because values above the signed 64-bit maximum would
    // not survive toLongLong.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

// A text value that is not blank, stored as recorded; anything else is not stored.
void put(QMap<QString, QString>& raw, const QString& key, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    if (TextTrim::whitespace(text).isEmpty())
        return;
    raw.insert(key, text);
}

// The characters of a text as the user sees them.
QStringList graphemes(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0, so the first call already yields the end of the first character. An
    // empty text has no further boundary and gives an empty list.
    while (finder.toNextBoundary() != -1) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

// True for one UTF-16 unit in a Unicode number category, which is wider than 0 to 9. A digit with
// a combining mark is longer than one unit and does not count.
bool isNumber(const QString& character)
{
    return character.size() == 1 && character.at(0).isNumber();
}

QString clockText(const QDateTime& instant)
{
    return CaptureClock::parser().string(instant);
}

// An internet date-time, else one with fractional seconds.
std::optional<QDateTime> internetDate(const QString& text)
{
    if (auto instant = InternetDate::parse(text, false))
        return instant;
    return InternetDate::parse(text, true);
}

} // namespace

// Only EXIF:DateTimeOriginal can give the clock here; the digitized, modified, GPS and XMP dates
// are kept in raw alone. A missing dictionary turns into an empty map, so its lookups simply store
// nothing.
CaptureDates CaptureDates::photo(
    const QVariantMap& props, const XmpTree* metadata, const QMap<QString, QString>& fileOffsets)
{
    CaptureDates result;
    const QVariantMap exif = props.value(ImageProperties::exifDictionary).toMap();
    const QVariantMap tiff = props.value(ImageProperties::tiffDictionary).toMap();
    const QVariantMap gps = props.value(ImageProperties::gpsDictionary).toMap();

    put(result.raw, QStringLiteral("EXIF:DateTimeOriginal"),
        exif.value(ImageProperties::exifDateTimeOriginal));
    put(result.raw, QStringLiteral("EXIF:OffsetTimeOriginal"),
        exif.value(ImageProperties::exifOffsetTimeOriginal));
    put(result.raw, QStringLiteral("EXIF:SubSecTimeOriginal"),
        exif.value(ImageProperties::exifSubsecTimeOriginal));
    put(result.raw, QStringLiteral("EXIF:DateTimeDigitized"),
        exif.value(ImageProperties::exifDateTimeDigitized));
    put(result.raw, QStringLiteral("EXIF:OffsetTimeDigitized"),
        exif.value(ImageProperties::exifOffsetTimeDigitized));
    put(result.raw, QStringLiteral("EXIF:ModifyDate"), tiff.value(ImageProperties::tiffDateTime));
    put(result.raw, QStringLiteral("EXIF:OffsetTime"), exif.value(ImageProperties::exifOffsetTime));

    // Offsets read from the file itself never replace the dictionary's.
    for (auto it = fileOffsets.cbegin(); it != fileOffsets.cend(); ++it) {
        // put skipped blank and non-text dictionary values, so their keys are still free and the
        // file's text can fill them. This has to run before the offset is looked up in raw below.
        if (!result.raw.contains(it.key()))
            put(result.raw, it.key(), it.value());
    }

    put(result.raw, QStringLiteral("GPS:GPSDateStamp"), gps.value(ImageProperties::gpsDateStamp));
    if (gps.contains(ImageProperties::gpsTimeStamp)) {
        const QVariant stamp = gps.value(ImageProperties::gpsTimeStamp);
        QString text;
        const QVariantList parts = stamp.toList();
        // The type test is needed beside all_of: a value that is no list converts to an empty
        // list, for which all_of is true.
        const bool numbers = stamp.typeId() == QMetaType::QVariantList
            && std::all_of(
                parts.cbegin(), parts.cend(), [](const QVariant& v) { return ImageProperties::isNumber(v); });
        if (numbers) {
            QStringList texts;
            for (const QVariant& part : parts)
                texts << numberText(part);
            // Parts are joined without padding: 7, 8 and 9.5 give "7:8:9.5".
            text = texts.join(QLatin1Char(':'));
        } else if (ImageProperties::isNumber(stamp)) {
            text = numberText(stamp);
        } else {
            text = stamp.toString();
        }
        result.raw.insert(QStringLiteral("GPS:GPSTimeStamp"), text);
    }

    if (metadata) {
        static const QStringList paths
            = { QStringLiteral("photoshop:DateCreated"), QStringLiteral("xmp:CreateDate"),
                  QStringLiteral("xmp:ModifyDate"), QStringLiteral("exif:DateTimeOriginal") };
        for (const QString& path : paths) {
            const std::optional<XmpValue> value = metadata->value(path);
            if (value && value->kind == XmpValue::Kind::text && !TextTrim::whitespace(value->text).isEmpty())
                result.raw.insert(QStringLiteral("XMP:") + path, value->text);
        }
    }

    result.clock = CaptureClock::normalized(result.raw.value(QStringLiteral("EXIF:DateTimeOriginal")));
    if (result.clock) {
        const auto recorded = result.raw.constFind(QStringLiteral("EXIF:OffsetTimeOriginal"));
        // The offset is looked up only once the clock is readable, so a photo never has an offset
        // without a clock. An unreadable offset text leaves the clock in place with no offset.
        result.offset = recorded == result.raw.cend() ? std::nullopt : CaptureClock::offsetText(*recorded);
        result.source = kExifOriginal;
    }
    return result;
}

// Reads the leading run of digits as the clock and whatever follows as the offset. "D:202305"
// gives "2023:05:01 00:00:00" without an offset; "D:20230506070809+02'00'" gives "2023:05:06
// 07:08:09" and "+02:00".
std::optional<CaptureClock::ClockWithOffset> CaptureDates::pdfDate(const QString& text)
{
    QString trimmed = TextTrim::whitespace(text);
    if (trimmed.startsWith(QLatin1String("D:")))
        trimmed.remove(0, 2);
    const QStringList characters = graphemes(trimmed);
    qsizetype run = 0;
    while (run < characters.size() && isNumber(characters.at(run)))
        ++run;
    // The run is a four-digit year plus up to five two-digit parts. An odd length would cut a part
    // in half.
    if (run % 2 != 0 || run < 4 || run > 14)
        return std::nullopt;
    const QString digits = characters.mid(0, run).join(QString());
    // As run is even and at least 4, a part is either complete or absent, and an absent one takes
    // its fallback. Positions in digits equal character counts because isNumber admits single
    // units only.
    auto part = [&](qsizetype start, qsizetype length, const char* fallback) {
        return run >= start + length ? digits.mid(start, length) : QString::fromLatin1(fallback);
    };
    const QString built = part(0, 4, "") + QLatin1Char(':') + part(4, 2, "01") + QLatin1Char(':')
        + part(6, 2, "01") + QLatin1Char(' ') + part(8, 2, "00") + QLatin1Char(':') + part(10, 2, "00")
        + QLatin1Char(':') + part(12, 2, "00");
    // The digits were only counted so far; this rejects values such as month 13.
    const std::optional<QString> clock = CaptureClock::normalized(built);
    if (!clock)
        return std::nullopt;

    std::optional<QString> offset;
    if (run < characters.size()) {
        const QString& next = characters.at(run);
        if (next == QLatin1String("Z")) {
            offset = QStringLiteral("+00:00");
        } else if (next == QLatin1String("+") || next == QLatin1String("-")) {
            QString sign = next;
            QString numbers;
            // Skips the apostrophes and stops at four digits, so "+02'00'" becomes "+0200" for
            // offsetText. If that cannot be read, the clock is still returned, without an offset.
            for (qsizetype i = run + 1; i < characters.size() && numbers.size() < 4; ++i) {
                if (isNumber(characters.at(i)))
                    numbers += characters.at(i);
            }
            offset = CaptureClock::offsetText(sign + numbers);
        }
    }
    return CaptureClock::ClockWithOffset { *clock, offset };
}

// Both texts are stored before parsing, so raw shows a creation date even when pdfDate cannot read
// it.
CaptureDates CaptureDates::document(
    const std::optional<QString>& created, const std::optional<QString>& modified)
{
    CaptureDates result;
    if (created)
        result.raw.insert(QStringLiteral("PDF:CreationDate"), *created);
    if (modified)
        result.raw.insert(QStringLiteral("PDF:ModDate"), *modified);
    if (created) {
        if (const auto date = pdfDate(*created)) {
            result.clock = date->clock;
            result.offset = date->offset;
            result.source = kPDFCreation;
        }
    }
    return result;
}

// Tries the creationdate key, then the user data date, then the QuickTime creation time, and
// returns at the first that can be read. An unreadable candidate falls through to the next.
CaptureDates CaptureDates::video(
    const QuickTimeDates::Found& found, const std::optional<QString>& userDataDate)
{
    CaptureDates result;
    if (found.created)
        result.raw.insert(QStringLiteral("QuickTime:CreateDate"), InternetDate::text(*found.created));
    if (found.modified)
        result.raw.insert(QStringLiteral("QuickTime:ModifyDate"), InternetDate::text(*found.modified));
    for (auto it = found.keys.cbegin(); it != found.keys.cend(); ++it) {
        if (it.key() != QLatin1String("encoder"))
            result.raw.insert(QStringLiteral("Keys:") + it.key(), it.value());
    }
    if (userDataDate)
        result.raw.insert(QStringLiteral("UserData:CreationDate"), *userDataDate);

    const auto creation = found.keys.constFind(QStringLiteral("com.apple.quicktime.creationdate"));
    if (creation != found.keys.cend()) {
        if (const auto split = CaptureClock::splitDateWithOffset(*creation)) {
            result.clock = split->clock;
            result.offset = split->offset;
            result.source = kIPhoneCreation;
            return result;
        }
    }
    if (userDataDate) {
        const QString trimmed = TextTrim::whitespace(*userDataDate);
        // A final Z in either case marks a UTC text. It takes the branch below, which sets
        // clockIsUTC and no offset, so that the UTC reading is not taken for the camera's local
        // time.
        const bool utc = trimmed.toUpper().endsWith(QLatin1Char('Z'));
        if (!utc) {
            if (const auto split = CaptureClock::splitDateWithOffset(*userDataDate)) {
                result.clock = split->clock;
                result.offset = split->offset;
                result.source = kUserDataDate;
                return result;
            }
        } else if (const auto instant = internetDate(trimmed)) {
            result.clock = clockText(*instant);
            result.source = kUserDataDateUTC;
            result.clockIsUTC = true;
            return result;
        }
    }
    if (found.created) {
        result.clock = clockText(*found.created);
        result.source = kQuickTimeUTC;
        result.clockIsUTC = true;
    }
    return result;
}

// Returns the clock and its label without a suffix. The presence of "VT:ZoneWhenRead" is what
// counts; its value is not read.
std::optional<QPair<QString, QString>> CaptureDates::utcVideoClock(
    const std::optional<QString>& source, const QMap<QString, QString>& raw)
{
    if (!raw.contains(QStringLiteral("VT:ZoneWhenRead")) || !source)
        return std::nullopt;
    // A prefix test, so a stored label with words after "(UTC)" matches too.
    if (source->startsWith(kQuickTimeUTC)) {
        const auto created = raw.constFind(QStringLiteral("QuickTime:CreateDate"));
        if (created != raw.cend()) {
            // video wrote this value with InternetDate::text, so it is parsed without fractional
            // seconds; the user data date below is free text and is tried both ways.
            if (const auto instant = InternetDate::parse(*created, false))
                return qMakePair(clockText(*instant), kQuickTimeUTC);
        }
    }
    if (source->startsWith(kUserDataDateUTC)) {
        const auto date = raw.constFind(QStringLiteral("UserData:CreationDate"));
        if (date != raw.cend()) {
            if (const auto instant = internetDate(TextTrim::whitespace(*date)))
                return qMakePair(clockText(*instant), kUserDataDateUTC);
        }
    }
    return std::nullopt;
}

} // namespace vt
