/*
 * Turns plain values into property-list values and back, and keeps the error state of a record
 * being read. Each decode checks the stored type first and returns an error text, or nothing on
 * success. The record templates in the header reach these overloads through encode() and decode()
 * for each field, and RecordReader puts the record name and key in front of the text. The first
 * error ends the reading: later fields are skipped and finish() returns it.
 */
#include "platform/Coding.h"

#include <cmath>
#include <limits>

namespace vt::Coding {

PlistValue encode(const QString& text)
{
    return text;
}

PlistValue encode(qint64 number)
{
    return PlistValue((long long)number);
}

PlistValue encode(quint64 number)
{
    return PlistValue((unsigned long long)number);
}

PlistValue encode(double number)
{
    return number;
}

PlistValue encode(bool flag)
{
    return flag;
}

PlistValue encode(const PlistDate& date)
{
    return date;
}

PlistValue encode(const QMap<QString, QString>& map)
{
    PlistValue::Dictionary dictionary;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        dictionary.insert(it.key(), it.value());
    return dictionary;
}

QString wrongType(const char* expected, const PlistValue& found)
{
    return QStringLiteral("expected %1, found %2")
        .arg(QLatin1String(expected), QLatin1String(PlistValue::typeName(found.type())));
}

// As in the other overloads here, `out` is written only once the checks have passed, so a failed
// decode leaves the caller's value as it was.
std::optional<QString> decode(const PlistValue& stored, QString& out)
{
    if (!stored.isString())
        return wrongType("a string", stored);
    out = stored.toString();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, qint64& out)
{
    if (!stored.isInteger())
        return wrongType("an integer", stored);
    if (stored.isBigUnsigned())
        return QStringLiteral("the integer is beyond the signed 64-bit range");
    out = stored.toInt64();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, quint64& out)
{
    if (!stored.isInteger())
        return wrongType("an integer", stored);
    // Values above the signed range are settled first, so the sign is tested only on those that
    // fit a qint64: -1 is refused, 2^63 is taken.
    if (!stored.isBigUnsigned() && stored.toInt64() < 0)
        return QStringLiteral("expected an unsigned integer, found a negative one");
    out = stored.toUInt64();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, double& out)
{
    if (stored.isReal()) {
        out = stored.toDouble();
        return std::nullopt;
    }
    if (stored.isInteger()) {
        // Other writers store whole numbers as integers; take those a double holds
        // exactly, as the platform's own decoder does.
        if (stored.isBigUnsigned()) {
            const std::uint64_t value = stored.toUInt64();
            const double converted = double(value);
            // The bound comes before the cast back: 2^64 - 1 rounds up to 2^64, which no longer
            // fits, and converting it would be undefined. The round trip then finds lost digits:
            // 2^53 + 1 comes back as 2^53 and is refused.
            if (converted < 18446744073709551616.0 && std::uint64_t(converted) == value) {
                out = converted;
                return std::nullopt;
            }
        } else {
            const std::int64_t value = stored.toInt64();
            const double converted = double(value);
            // Only the upper end needs a bound, as -2^63 is itself a double.
            if (converted < 9223372036854775808.0 && std::int64_t(converted) == value) {
                out = converted;
                return std::nullopt;
            }
        }
        return QStringLiteral("the integer cannot be held exactly as a real");
    }
    return wrongType("a real", stored);
}

std::optional<QString> decode(const PlistValue& stored, bool& out)
{
    if (!stored.isBool())
        return wrongType("a boolean", stored);
    out = stored.toBool();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, PlistDate& out)
{
    if (!stored.isDate())
        return wrongType("a date", stored);
    out = stored.toDate();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, QMap<QString, QString>& out)
{
    if (!stored.isDictionary())
        return wrongType("a dictionary", stored);
    const PlistValue::Dictionary dictionary = stored.toDictionary();
    // Filled apart from `out`, so that a bad entry halfway leaves no partial map.
    QMap<QString, QString> map;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (!it.value().isString())
            return QStringLiteral("entry “%1”: %2").arg(it.key(), wrongType("a string", it.value()));
        map.insert(it.key(), it.value().toString());
    }
    out = std::move(map);
    return std::nullopt;
}

// Keeps the pointer to the name, not a copy: the text must outlive the reader.
RecordReader::RecordReader(const PlistValue& stored, const char* recordName)
    : m_recordName(recordName)
{
    if (stored.isDictionary())
        m_dictionary = stored.toDictionary();
    else
        m_error = DecodeError { QStringLiteral("%1: %2").arg(
            QLatin1String(recordName), wrongType("a dictionary", stored)) };
}

// Overwrites any earlier error; the first one is kept because field() returns early once failed()
// is true.
void RecordReader::fail(const QString& key, const QString& why)
{
    m_error = DecodeError { QStringLiteral("%1, key “%2”: %3").arg(QLatin1String(m_recordName), key, why) };
}

} // namespace vt::Coding
