#include "platform/PlistValue.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace vt {

namespace {
// 2001-01-01 00:00:00 UTC in Unix milliseconds.
constexpr std::int64_t kReferenceMs = 978307200000LL;
} // namespace

PlistDate PlistDate::fromDateTime(const QDateTime& time)
{
    return PlistDate { double(time.toMSecsSinceEpoch() - kReferenceMs) / 1000.0 };
}

QDateTime PlistDate::toDateTime() const
{
    if (!std::isfinite(secondsSince2001))
        return {};
    return QDateTime::fromMSecsSinceEpoch(kReferenceMs + std::int64_t(std::llround(secondsSince2001 * 1000.0)),
        QTimeZone::utc());
}

bool PlistDate::operator==(const PlistDate& other) const
{
    if (std::isnan(secondsSince2001) && std::isnan(other.secondsSince2001))
        return true;
    return secondsSince2001 == other.secondsSince2001;
}

PlistValue::PlistValue(unsigned long value)
    : PlistValue((unsigned long long)value)
{
}

PlistValue::PlistValue(unsigned long long value)
{
    if (value > (unsigned long long)std::numeric_limits<std::int64_t>::max())
        m_value = std::uint64_t(value);
    else
        m_value = std::int64_t(value);
}

PlistValue::Type PlistValue::type() const
{
    switch (m_value.index()) {
    case 0:
        return Type::Invalid;
    case 1:
        return Type::Bool;
    case 2:
    case 3:
        return Type::Integer;
    case 4:
        return Type::Real;
    case 5:
        return Type::String;
    case 6:
        return Type::Date;
    case 7:
        return Type::Data;
    case 8:
        return Type::Array;
    case 9:
        return Type::Dictionary;
    default:
        return Type::UID;
    }
}

bool PlistValue::toBool(bool fallback) const
{
    if (auto v = std::get_if<bool>(&m_value))
        return *v;
    return fallback;
}

std::int64_t PlistValue::toInt64(std::int64_t fallback) const
{
    if (auto v = std::get_if<std::int64_t>(&m_value))
        return *v;
    if (std::holds_alternative<std::uint64_t>(m_value))
        return std::numeric_limits<std::int64_t>::max();
    return fallback;
}

std::uint64_t PlistValue::toUInt64(std::uint64_t fallback) const
{
    if (auto v = std::get_if<std::int64_t>(&m_value))
        return *v >= 0 ? std::uint64_t(*v) : fallback;
    if (auto v = std::get_if<std::uint64_t>(&m_value))
        return *v;
    return fallback;
}

double PlistValue::toDouble(double fallback) const
{
    if (auto v = std::get_if<double>(&m_value))
        return *v;
    if (auto v = std::get_if<std::int64_t>(&m_value))
        return double(*v);
    if (auto v = std::get_if<std::uint64_t>(&m_value))
        return double(*v);
    return fallback;
}

QString PlistValue::toString(const QString& fallback) const
{
    if (auto v = std::get_if<QString>(&m_value))
        return *v;
    return fallback;
}

PlistDate PlistValue::toDate(PlistDate fallback) const
{
    if (auto v = std::get_if<PlistDate>(&m_value))
        return *v;
    return fallback;
}

QByteArray PlistValue::toData(const QByteArray& fallback) const
{
    if (auto v = std::get_if<QByteArray>(&m_value))
        return *v;
    return fallback;
}

PlistValue::Array PlistValue::toArray() const
{
    if (auto v = std::get_if<Array>(&m_value))
        return *v;
    return {};
}

PlistValue::Dictionary PlistValue::toDictionary() const
{
    if (auto v = std::get_if<Dictionary>(&m_value))
        return *v;
    return {};
}

PlistUID PlistValue::toUID(PlistUID fallback) const
{
    if (auto v = std::get_if<PlistUID>(&m_value))
        return *v;
    return fallback;
}

PlistValue PlistValue::value(const QString& key) const
{
    if (auto v = std::get_if<Dictionary>(&m_value))
        return v->value(key);
    return {};
}

bool PlistValue::contains(const QString& key) const
{
    if (auto v = std::get_if<Dictionary>(&m_value))
        return v->contains(key);
    return false;
}

bool PlistValue::operator==(const PlistValue& other) const
{
    if (m_value.index() != other.m_value.index())
        return false;
    if (auto a = std::get_if<double>(&m_value)) {
        const double b = std::get<double>(other.m_value);
        return (std::isnan(*a) && std::isnan(b)) || *a == b;
    }
    return m_value == other.m_value;
}

const char* PlistValue::typeName(Type type)
{
    switch (type) {
    case Type::Invalid:
        return "nothing";
    case Type::Bool:
        return "Boolean";
    case Type::Integer:
        return "integer";
    case Type::Real:
        return "real";
    case Type::String:
        return "string";
    case Type::Date:
        return "date";
    case Type::Data:
        return "data";
    case Type::Array:
        return "array";
    case Type::Dictionary:
        return "dictionary";
    case Type::UID:
        return "UID";
    }
    return "unknown";
}

} // namespace vt
