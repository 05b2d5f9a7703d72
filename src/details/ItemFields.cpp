/*
 * Turns loosely typed image properties and XMP trees into checked values, and copies dates and
 * document information into an ExtendedMetadata. The dictionary getters fetch through lookUp() and
 * test the stored type first, so a value of the wrong type reads as absent instead of being
 * converted. For XMP, stepsOf() breaks a tag's path into steps with normalized prefixes,
 * enumerate() walks all tags with them, and the searches for people and suffixes run as visitors
 * on that walk. Nothing is kept between calls except constant tables and patterns.
 */
#include "details/ItemFields.h"

#include "capture/CaptureClock.h"
#include "platform/DateFormatter.h"
#include "platform/ImageProperties.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace vt::ItemFields {

namespace {

// Tests the stored type rather than convertibility, since a QVariant would also turn numbers and
// booleans into strings.
bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// A missing dictionary and a missing key both give an invalid QVariant, which the type checks of
// the getters turn down. They need no separate test for either.
QVariant lookUp(const Dictionary& dictionary, const QString& key)
{
    if (!dictionary)
        return {};
    return dictionary->value(key);
}

std::optional<QString> trimmedText(const XmpValue& value)
{
    if (value.kind != XmpValue::Kind::text)
        return std::nullopt;
    const QString text = value.text.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The metadata library's own prefixes where they differ from the usual ones.
QString usualPrefix(const QString& prefix)
{
    static const QHash<QString, QString> renamed {
        { QStringLiteral("iptc"), QStringLiteral("Iptc4xmpCore") },
        { QStringLiteral("iptcExt"), QStringLiteral("Iptc4xmpExt") },
    };
    return renamed.value(prefix, prefix);
}

// "iptcExt:LocationCreated[2]" becomes prefix Iptc4xmpExt, name LocationCreated and index 2.
// Without a colon the step takes the default prefix, and a bracket that holds no number gives
// index 0.
PathStep stepOf(const QString& text, const QString& defaultPrefix)
{
    PathStep step;
    QString rest = text;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        step.prefix = usualPrefix(rest.first(colon));
        rest = rest.sliced(colon + 1);
    } else {
        step.prefix = defaultPrefix;
    }
    const qsizetype bracket = rest.indexOf(QLatin1Char('['));
    if (bracket >= 0) {
        step.index = rest.sliced(bracket + 1).chopped(1).toInt();
        rest.truncate(bracket);
    }
    step.name = rest;
    return step;
}

QList<PathStep> stepsOf(const XmpTag& tag)
{
    // "group:Outer[1]/prefix:Inner": the group is the first step's prefix.
    const qsizetype colon = tag.path.indexOf(QLatin1Char(':'));
    // A path without a colon gives position -1, which the maximum turns into an empty group. The
    // slice below then starts at 0 and keeps the whole path.
    const QString group = usualPrefix(tag.path.first(std::max<qsizetype>(colon, 0)));
    QList<PathStep> steps;
    const QStringList parts = tag.path.sliced(colon + 1).split(QLatin1Char('/'));
    // A step without its own prefix inherits that of the step before it, so in
    // "iptcExt:LocationCreated[1]/City" both steps get Iptc4xmpExt.
    for (qsizetype i = 0; i < parts.size(); ++i)
        steps << (i == 0 ? stepOf(parts[i], group) : stepOf(parts[i], steps.last().prefix));
    return steps;
}

} // namespace

// An empty string counts as absent, but whitespace is neither trimmed nor rejected here, unlike in
// trimmedText().
std::optional<QString> str(const Dictionary& dictionary, const QString& key)
{
    const QVariant value = lookUp(dictionary, key);
    if (!isText(value) || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integer(const Dictionary& dictionary, const QString& key)
{
    const QVariant value = lookUp(dictionary, key);
    if (!ImageProperties::isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    // Casting a double outside the 64-bit range is undefined, so values near the limit of about
    // 9.22e18 are clamped to the largest or smallest integer. Others are cut toward zero: 2.9
    // gives 2 and -2.9 gives -2.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        if (number >= 9.2e18 || number <= -9.2e18)
            return number > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return qint64(std::trunc(number));
    }
    // Integers are taken directly and not from the double above, which cannot hold every value
    // beyond 2^53 exactly.
    return value.toLongLong();
}

std::optional<double> dbl(const Dictionary& dictionary, const QString& key)
{
    const QVariant value = lookUp(dictionary, key);
    if (!ImageProperties::isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

// In a list, items that are not text or are empty are passed over. A list without a usable item
// gives none.
std::optional<QString> firstString(const Dictionary& dictionary, const QString& key)
{
    const QVariant value = lookUp(dictionary, key);
    if (isList(value)) {
        for (const QVariant& item : value.toList()) {
            if (isText(item) && !item.toString().isEmpty())
                return item.toString();
        }
        return std::nullopt;
    }
    return str(dictionary, key);
}

QStringList allStrings(const Dictionary& dictionary, const QString& key)
{
    const QVariant value = lookUp(dictionary, key);
    QStringList result;
    if (isList(value)) {
        for (const QVariant& item : value.toList()) {
            if (isText(item) && !item.toString().isEmpty())
                result << item.toString();
        }
    } else if (const auto text = str(dictionary, key)) {
        result << *text;
    }
    return result;
}

Dictionary dictionary(const QVariantMap& properties, const QString& key)
{
    const QVariant value = properties.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

// Brings both forms of the version to one notation: the list 2, 3, 1 and the text "0231" each give
// "2.3.1". Other text is returned unchanged, with its whitespace.
std::optional<QString> exifVersionString(const QVariant& value)
{
    if (isList(value) && !value.toList().isEmpty()) {
        QStringList parts;
        bool numbers = true;
        for (const QVariant& item : value.toList()) {
            numbers = numbers && ImageProperties::isNumber(item);
            parts << QString::number(qint64(item.toDouble()));
        }
        // A list with anything but numbers in it falls through to the text check, which it fails,
        // so the result is none.
        if (numbers)
            return parts.join(QLatin1Char('.'));
    }
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    const QString trimmed = text.trimmed();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (fourDigits.match(trimmed).hasMatch()) {
        bool ok = false;
        // The first two digits form the major version, and the conversion to a number drops the
        // leading zero: "02" becomes 2.
        const int major = trimmed.first(2).toInt(&ok);
        if (ok)
            return QStringLiteral("%1.%2.%3").arg(major).arg(trimmed[2]).arg(trimmed[3]);
    }
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Replaces the whole set of capture date fields. What the given dates lack is cleared, so no value
// from an earlier source stays next to the new ones.
void applyCaptureDates(const CaptureDates& dates, ExtendedMetadata& record)
{
    record.setCaptureClock(dates.clock);
    // Cleared before parsing, so a clock text that the parser rejects leaves no date instead of
    // the previous one.
    record.setCaptureDate(std::nullopt);
    if (dates.clock) {
        if (const auto instant = CaptureClock::parser().date(*dates.clock))
            record.setCaptureDate(PlistDate::fromDateTime(*instant));
    }
    record.setCaptureOffset(dates.offset);
    record.setCaptureSource(dates.source);
    record.setRawDates(dates.raw.isEmpty() ? std::nullopt : std::optional<QMap<QString, QString>>(dates.raw));
    // Stored as true or not at all, so a false flag looks the same as an unset one.
    record.setCaptureClockIsUTC(dates.clockIsUTC ? std::optional<bool>(true) : std::nullopt);
    record.setCaptureMakerOffset(dates.makerOffset);
    record.setCaptureDatesVersion(1);
}

// Fields the document lacks leave the record as it was. The dates are the exception: one of the
// two is enough to replace all the capture date fields.
void applyDocumentInfo(const DocumentInfo::Found& found, ExtendedMetadata& record)
{
    if (found.title)
        record.setTitle(found.title);
    if (!found.authors.isEmpty())
        record.setCreator(found.authors);
    if (found.subject)
        record.setCaption(found.subject);
    if (!found.keywords.isEmpty())
        record.setKeywords(found.keywords);
    if (found.software)
        record.setSoftware(found.software);
    if (found.created || found.modified)
        applyCaptureDates(CaptureDates::document(found.created, found.modified), record);
}

// Visits an array itself first and then its direct items, numbered from 1. A dc:subject with two
// items is seen as dc:subject, dc:subject[1] and dc:subject[2]. As soon as the visitor returns
// false, the whole walk ends.
void enumerate(const XmpTree& tree, const std::function<bool(const QList<PathStep>&, const XmpValue&)>& visit)
{
    for (const XmpTag& tag : tree.tags()) {
        QList<PathStep> steps = stepsOf(tag);
        if (steps.isEmpty())
            continue;
        if (!visit(steps, tag.value))
            return;
        if (tag.value.kind != XmpValue::Kind::array)
            continue;
        for (qsizetype i = 0; i < tag.value.items.size(); ++i) {
            // Each item works on a copy of the steps, because setting the index on the shared list
            // would carry over to the next visit.
            QList<PathStep> item = steps;
            item.last().index = int(i + 1);
            if (!visit(item, tag.value.items[i]))
                return;
        }
    }
}

// Steps are joined with dots and an index shows only when above 0, as in
// "Iptc4xmpExt:LocationCreated[1].Iptc4xmpExt:City".
QString pathText(const QList<PathStep>& steps)
{
    QStringList parts;
    for (const PathStep& step : steps) {
        QString part = step.prefix.isEmpty() ? step.name : step.prefix + QLatin1Char(':') + step.name;
        if (step.index > 0)
            part += QStringLiteral("[%1]").arg(step.index);
        parts << part;
    }
    return parts.join(QLatin1Char('.'));
}

// Compares whole steps from the end, not characters. Indexes are ignored, and a wanted step
// without a prefix matches any prefix: "City" fits the path
// Iptc4xmpExt:LocationCreated[1].Iptc4xmpExt:City.
bool pathEndsWith(const QList<PathStep>& steps, const QString& suffix)
{
    const QStringList wanted = suffix.split(QLatin1Char('.'));
    if (wanted.size() > steps.size())
        return false;
    const qsizetype offset = steps.size() - wanted.size();
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const PathStep want = stepOf(wanted[i], {});
        const PathStep& have = steps[offset + i];
        if (want.name != have.name || (!want.prefix.isEmpty() && want.prefix != have.prefix))
            return false;
    }
    return true;
}

// Matches by name and namespace URI, independent of prefixes. A matching tag with blank or
// non-text content does not end the search.
std::optional<QString> ownXMPValue(const XmpTree& tree, const QString& name, const QString& namespaceURI)
{
    for (const XmpTag& tag : tree.tags()) {
        if (tag.name != name || tag.namespaceURI != namespaceURI)
            continue;
        if (const auto text = trimmedText(tag.value))
            return text;
    }
    return std::nullopt;
}

// The order of the suffixes sets the priority, not the order of the tags. One walk notes the first
// text for each suffix, and the loop afterwards picks the earliest suffix that has one.
std::optional<QString> enumFind(const XmpTree& tree, const QStringList& suffixes)
{
    QHash<QString, QString> found;
    enumerate(tree, [&](const QList<PathStep>& steps, const XmpValue& value) {
        const auto text = trimmedText(value);
        if (text) {
            for (const QString& suffix : suffixes) {
                if (!found.contains(suffix) && pathEndsWith(steps, suffix))
                    found.insert(suffix, *text);
            }
        }
        // The walk stops once every suffix has a value. Counting distinct suffixes matters, since
        // with a repeated one the number found could never reach the length of the list.
        return found.size() < QSet<QString>(suffixes.begin(), suffixes.end()).size();
    });
    for (const QString& suffix : suffixes) {
        if (found.contains(suffix))
            return found.value(suffix);
    }
    return std::nullopt;
}

namespace {

// The set only answers what was seen, while the list keeps the order of first appearance.
QStringList withoutRepeats(const QStringList& names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            result << name;
        }
    }
    return result;
}

} // namespace

// Names under PersonInImage win. The other sources are used only when there are none, so the two
// groups are never mixed. Arrays themselves are not text and drop out, but enumerate() delivers
// their items one by one.
QStringList readPeople(const XmpTree& tree)
{
    QStringList shown, others;
    enumerate(tree, [&](const QList<PathStep>& steps, const XmpValue& value) {
        const auto text = trimmedText(value);
        if (!text)
            return true;
        const QString path = pathText(steps);
        if (path.contains(QLatin1String("PersonInImage")))
            shown << *text;
        else if (path.contains(QLatin1String("mediapro:People"))
            || pathEndsWith(steps, QStringLiteral("mwg-rs:Name"))
            || path.contains(QLatin1String("PersonDisplayName")))
            others << *text;
        return true;
    });
    return withoutRepeats(shown.isEmpty() ? others : shown);
}

// The position in the result mirrors the index in the array. If fields exist for items 1 and 3
// alone, the result has three entries and the second is empty.
std::optional<QList<LocationEntry>> locationCreatedEntries(const XmpTree& tree)
{
    const std::optional<XmpValue> array = tree.value(QStringLiteral("Iptc4xmpExt:LocationCreated"));
    if (!array || array->kind != XmpValue::Kind::array)
        return std::nullopt;
    QMap<int, LocationEntry> entries;
    int count = 0;
    for (const XmpTag& tag : tree.tags()) {
        const QList<PathStep> steps = stepsOf(tag);
        if (steps.isEmpty() || steps[0].prefix != QLatin1String("Iptc4xmpExt")
            || steps[0].name != QLatin1String("LocationCreated") || steps[0].index < 1)
            continue;
        count = std::max(count, steps[0].index);
        entries[steps[0].index];
        // Just the direct fields of a location are taken. The location itself has one step and
        // deeper values have three or more.
        if (steps.size() != 2)
            continue;
        if (const auto text = trimmedText(tag.value))
            entries[steps[0].index].insert(steps[1].name, *text);
    }
    QList<LocationEntry> result;
    for (int i = 1; i <= count; ++i)
        result << entries.value(i);
    return result;
}

// The first field present in this order gives the label, so a city goes before a country. An entry
// with none of them falls back to whichever field it has.
QString locationCreatedLabel(const LocationEntry& entry)
{
    for (const char* field :
        { "City", "Sublocation", "ProvinceState", "CountryName", "CountryCode", "WorldRegion" }) {
        const auto found = entry.constFind(QString::fromLatin1(field));
        if (found != entry.constEnd())
            return found.value();
    }
    if (entry.isEmpty())
        return QStringLiteral("unnamed");
    return entry.first(); // the smallest field name
}

// Arrays inside arrays are flattened in order through the recursion. Blank texts and values of
// other kinds add nothing.
QStringList tagStrings(const std::optional<XmpValue>& value)
{
    QStringList result;
    if (!value)
        return result;
    if (value->kind == XmpValue::Kind::text) {
        if (const auto text = trimmedText(*value))
            result << *text;
    } else if (value->kind == XmpValue::Kind::array) {
        for (const XmpValue& item : value->items)
            result << tagStrings(item);
    }
    return result;
}

// The text is returned untrimmed, so a value of spaces counts as present here. readLabel() catches
// that case with hasBlankLabel().
std::optional<QString> value(const QString& path, const XmpTree& tree)
{
    const std::optional<XmpValue> found = tree.value(path);
    if (!found || found->kind != XmpValue::Kind::text || found->text.isEmpty())
        return std::nullopt;
    return found->text;
}

// Tells a label that is there but says nothing from one that is absent, which readLabel() treats
// differently.
bool hasBlankLabel(const XmpTree& tree)
{
    const std::optional<XmpValue> label = tree.value(QStringLiteral("xmp:Label"));
    if (!label)
        return false;
    return label->kind != XmpValue::Kind::text || label->text.trimmed().isEmpty();
}

// A known label name wins over the urgency. A blank label means no color even if an urgency is
// set, while an absent or unknown label falls back to the urgency.
std::optional<LabelColor> readLabel(const XmpTree* tree)
{
    if (!tree)
        return std::nullopt;
    std::optional<LabelColor> urgency;
    if (const auto text = value(QStringLiteral("photoshop:Urgency"), *tree)) {
        // toLongLong() ignores spaces around a number, so the pattern demands bare digits with an
        // optional sign. The ok flag in turn rejects numbers too large for 64 bits.
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = false;
        const qint64 number = text->toLongLong(&ok);
        if (whole.match(*text).hasMatch() && ok)
            urgency = LabelColors::fromRawValue(number);
    }
    if (const auto name = value(QStringLiteral("xmp:Label"), *tree)) {
        if (const auto label = LabelColors::forName(*name))
            return label;
    }
    if (hasBlankLabel(*tree))
        return std::nullopt;
    return urgency;
}

std::optional<QDateTime> xmpDate(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?(Z|[+-]"
                       "\\d{2}:\\d{2})?)?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = shape.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const bool hasTime = m.capturedLength(4) > 0;
    const QString fraction = m.captured(7);
    const QString zone = m.captured(8);
    // The accepted shapes: fractions of 6, 3, 2 or 1 digits with an offset, of
    // 3 digits without; minutes alone only with a time.
    if (!fraction.isEmpty()) {
        const qsizetype n = fraction.size();
        if (zone.isEmpty() ? n != 3 : (n != 6 && n != 3 && n != 2 && n != 1))
            return std::nullopt;
    }
    // The pattern checks only the digits, so the calendar check is needed to turn down a date such
    // as 2023-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (hasTime) {
        // The fraction is filled up or cut to milliseconds: "5" becomes 500 and "123456" becomes
        // 123. Missing seconds convert to 0 in the next line.
        const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        if (!time.isValid())
            return std::nullopt;
    }
    // Text without a zone is read as local time, so the instant it stands for depends on the
    // system's time zone. A date alone means midnight.
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt(), minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is in seconds with the sign applied to hours and minutes together: "-05:30"
        // gives -19800. "Z" leaves it at 0.
        offset = (hours * 60 + minutes) * 60 * (zone[0] == QLatin1Char('-') ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset));
}

namespace {

QString fourCCText(quint32 code)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((code >> shift) & 0xFF));
    return QString::fromLatin1(bytes);
}

// Padding spaces are dropped, and a code with a byte above 0x7F gives none rather than unreadable
// characters.
std::optional<QString> asciiName(quint32 code)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (((code >> shift) & 0xFF) > 0x7F)
            return std::nullopt;
    }
    const QString text = fourCCText(code).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Being constexpr, it can form case labels. The array of 5 accepts exactly four characters and the
// closing null, with the first in the highest byte: "avc1" is 0x61766331.
constexpr quint32 fcc(const char (&s)[5])
{
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8
        | quint8(s[3]);
}

} // namespace

// A code without a familiar name is shown as its own four characters, so an unlisted codec still
// gets a label if it is plain ASCII.
std::optional<QString> videoCodecName(quint32 code)
{
    switch (code) {
    case fcc("avc1"):
        return QStringLiteral("H.264");
    case fcc("hvc1"):
        return QStringLiteral("HEVC");
    case fcc("mp4v"):
        return QStringLiteral("MPEG-4");
    default:
        return asciiName(code);
    }
}

std::optional<QString> audioCodecName(quint32 code)
{
    switch (code) {
    // The space belongs to the code, which must have four characters. The variants of AAC share
    // one name.
    case fcc("aac "):
    case fcc("aace"):
    case fcc("aach"):
    case fcc("aacl"):
    case fcc("aacp"):
        return QStringLiteral("AAC");
    case fcc(".mp3"):
        return QStringLiteral("MP3");
    case fcc("ac-3"):
        return QStringLiteral("AC-3");
    case fcc("ec-3"):
        return QStringLiteral("E-AC-3");
    case fcc("alac"):
        return QStringLiteral("Apple Lossless");
    case fcc("flac"):
        return QStringLiteral("FLAC");
    case fcc("lpcm"):
        return QStringLiteral("PCM");
    case fcc("opus"):
        return QStringLiteral("Opus");
    default:
        return asciiName(code);
    }
}

} // namespace vt::ItemFields
