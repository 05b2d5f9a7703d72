#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <variant>

namespace vt {

// A property-list date: the exact seconds since 2001-01-01 00:00:00 UTC, as the
// file stores them. Kept as the double itself so nothing is lost on a round trip.
struct PlistDate {
    double secondsSince2001 = 0;

    static PlistDate fromDateTime(const QDateTime& time);
    QDateTime toDateTime() const; // millisecond precision, UTC
    bool operator==(const PlistDate& other) const;
};

// A keyed-archive object reference.
struct PlistUID {
    std::uint64_t value = 0;
    bool operator==(const PlistUID& other) const = default;
};

// One property-list value. Containers are implicitly shared, so copies are cheap
// and an object referenced many times in a file is held once.
class PlistValue {
public:
    enum class Type { Invalid, Bool, Integer, Real, String, Date, Data, Array, Dictionary, UID };
    using Array = QList<PlistValue>;
    using Dictionary = QMap<QString, PlistValue>;

    PlistValue() = default;
    PlistValue(bool value) : m_value(value) { }
    PlistValue(int value) : m_value(std::int64_t(value)) { }
    PlistValue(long value) : m_value(std::int64_t(value)) { }
    PlistValue(long long value) : m_value(std::int64_t(value)) { }
    PlistValue(unsigned int value) : m_value(std::int64_t(value)) { }
    PlistValue(unsigned long value);
    PlistValue(unsigned long long value);
    PlistValue(double value) : m_value(value) { }
    PlistValue(const QString& value) : m_value(value) { }
    PlistValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) { }
    PlistValue(PlistDate value) : m_value(value) { }
    PlistValue(const QByteArray& data) : m_value(data) { }
    PlistValue(const Array& value) : m_value(value) { }
    PlistValue(const Dictionary& value) : m_value(value) { }
    PlistValue(PlistUID value) : m_value(value) { }

    Type type() const;
    bool isValid() const { return type() != Type::Invalid; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // An integer above the signed 64-bit range (stored in 16 bytes in a file).
    bool isBigUnsigned() const { return std::holds_alternative<std::uint64_t>(m_value); }

    // Typed reads: the fallback is returned when the value has another type.
    bool toBool(bool fallback = false) const;
    std::int64_t toInt64(std::int64_t fallback = 0) const; // integers only; big unsigned saturate
    std::uint64_t toUInt64(std::uint64_t fallback = 0) const; // non-negative integers only
    double toDouble(double fallback = 0) const; // reals and integers
    QString toString(const QString& fallback = {}) const;
    PlistDate toDate(PlistDate fallback = {}) const;
    QByteArray toData(const QByteArray& fallback = {}) const;
    Array toArray() const;
    Dictionary toDictionary() const;
    PlistUID toUID(PlistUID fallback = {}) const;

    // Dictionary member, or an invalid value.
    PlistValue value(const QString& key) const;
    bool contains(const QString& key) const;

    // Equal types and equal contents. Reals compare by value, except that a NaN
    // equals a NaN, so every value equals itself.
    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

    static const char* typeName(Type type);

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, QString, PlistDate, QByteArray,
        Array, Dictionary, PlistUID>
        m_value;
};

} // namespace vt
