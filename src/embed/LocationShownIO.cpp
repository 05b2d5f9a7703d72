/*
 * Reads the LocationShown structures out of an ExifTool JSON reply, compares them with the
 * catalog's baseline places and builds the argument that writes edited places back. The list from
 * fileEntries feeds both isSafe and writeArgument, and an edited place's origin is an index into
 * that list, so its order must be kept. Member names reach the argument as they stand while texts
 * pass through escape, so isSafe has to accept the list before writeArgument uses it.
 */
#include "embed/LocationShownIO.h"

#include "details/LocationShownRead.h"
#include "embed/ExifToolJSON.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vt::LocationShownIO {

namespace {

// Texts compared the way a file's place is compared with the catalog's: trimmed,
// empty as none, canonically equivalent.
std::optional<QString> entryText(const QJsonObject& entry, const QString& member)
{
    const QJsonValue value = entry.value(member);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Two missing texts are equal; a missing and a present one are not.
    if (!a || !b)
        return !a && !b;
    return a->normalized(QString::NormalizationForm_C) == b->normalized(QString::NormalizationForm_C);
}

// Walks objects and arrays down to the scalars and checks member names only, as the values are
// escaped when written.
bool plainThroughout(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!isPlainMemberName(it.key(), true) || !plainThroughout(it.value()))
                return false;
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (!plainThroughout(element))
                return false;
    }
    return true;
}

bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

QString numberText(double number)
{
    // Whole numbers are printed without an exponent: 1000000 stays 1000000, where the shortest 'g'
    // form gives 1e+06. The bound keeps the cast well inside qint64.
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

std::optional<QList<QJsonObject>> fileEntries(const QString& exifToolJSON)
{
    const std::optional<QJsonObject> first = ExifToolJSON::firstObject(exifToolJSON);
    if (!first)
        return std::nullopt;
    if (!first->contains(QStringLiteral("LocationShown")))
        return QList<QJsonObject>();
    const QJsonValue value = first->value(QStringLiteral("LocationShown"));
    if (value.isObject())
        return QList<QJsonObject> { value.toObject() };
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> entries;
    for (const QJsonValue& element : value.toArray()) {
        // One odd element refuses the whole reply; leaving it out would shift the positions that
        // origin refers to.
        if (!element.isObject())
            return std::nullopt;
        entries << element.toObject();
    }
    return entries;
}

bool isPlainMemberName(const QString& name, bool nested)
{
    // Group 1 is the name without its language tag: City-de-CH gives City, while City={x does not
    // match.
    static const QRegularExpression plain(
        QStringLiteral("^([A-Za-z][A-Za-z0-9]*)(-(x-default|[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*))?$"));
    const QRegularExpressionMatch match = plain.match(name);
    if (!match.hasMatch())
        return false;
    return nested || LocationShownRead::knownMembers().contains(match.captured(1));
}

bool isSafe(const QList<QJsonObject>& file, const QList<ShownPlace>& baseline)
{
    if (file.size() != baseline.size())
        return false;
    // Places are compared position by position, so the same places in another order do not pass.
    for (qsizetype i = 0; i < file.size(); ++i) {
        const QJsonObject& entry = file[i];
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it) {
            if (!isPlainMemberName(it.key(), false) || !plainThroughout(it.value()))
                return false;
        }
        for (const ShownPlace::Part& part : ShownPlace::parts()) {
            if (!sameText(entryText(entry, QLatin1String(part.member)), baseline[i].*part.key))
                return false;
        }
    }
    return true;
}

QString writeArgument(const QList<ShownPlace>& edited, const QList<QJsonObject>& file)
{
    QStringList structures;
    for (const ShownPlace& place : edited) {
        QJsonObject map;
        // A place without a valid origin starts from an empty map and is written as a new
        // structure.
        if (place.origin && *place.origin >= 0 && *place.origin < file.size())
            map = file[*place.origin];
        for (const ShownPlace::Part& part : ShownPlace::parts()) {
            const QString member = QLatin1String(part.member);
            // Removing first makes a cleared text drop its member instead of leaving the file's
            // old value in place.
            map.remove(member);
            const std::optional<QString>& text = place.*part.key;
            if (text && !text->isEmpty())
                map.insert(member, *text);
        }
        if (!map.isEmpty())
            structures << serialize(map);
    }
    // With nothing after the equals sign ExifTool deletes the tag.
    if (structures.isEmpty())
        return QStringLiteral("-XMP-iptcExt:LocationShown=");
    return QStringLiteral("-XMP-iptcExt:LocationShown=[") + structures.join(QLatin1Char(','))
        + QLatin1Char(']');
}

// Recurses through nested values, with names in code point order: {"B": [1, "x,y"], "A": true}
// becomes {A=1,B=[1,x|,y]}. Null gives an empty text.
QString serialize(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList names = object.keys();
        std::sort(names.begin(), names.end(), codePointLess);
        QStringList members;
        for (const QString& name : std::as_const(names))
            members << name + QLatin1Char('=') + serialize(object.value(name));
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QJsonValue::Array: {
        QStringList elements;
        for (const QJsonValue& element : value.toArray())
            elements << serialize(element);
        return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QJsonValue::String:
        return escape(value.toString());
    case QJsonValue::Double:
        return escape(numberText(value.toDouble()));
    case QJsonValue::Bool:
        return escape(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    default:
        break;
    }
    return escape(QString());
}

// Puts a | before the characters that would end a value or be taken for an escape: a,b becomes
// a|,b. A leading space or opening bracket gets one too, so that it is read as text and not as
// padding or the start of a list or structure: [x] becomes |[x|].
QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('|') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            out += QLatin1Char('|');
        out += c;
    }
    if (!out.isEmpty()
        && (out.at(0).isSpace() || out.at(0) == QLatin1Char('[') || out.at(0) == QLatin1Char('{')))
        out.prepend(QLatin1Char('|'));
    return out;
}

} // namespace vt::LocationShownIO
