#pragma once

#include "platform/PlistValue.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <utility>
#include <variant>

namespace vt {

// Why a stored record could not be read: the first missing key or wrong type met.
struct DecodeError {
    QString message;
};

// The outcome of decoding a stored value: the value, or the error that stopped it.
// Nothing is ever partly filled.
template <class T> class Decoded {
public:
    Decoded(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Decoded(DecodeError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // Empty message when the value is present.
    QString errorText() const { return ok() ? QString() : std::get<1>(m_state).message; }
    DecodeError error() const { return ok() ? DecodeError {} : std::get<1>(m_state); }

private:
    std::variant<T, DecodeError> m_state;
};

// The property-list form of the value types that records are made of. Each
// decode returns an error text when the stored value has another type; the
// record readers add the key to it.
namespace Coding {

// A record type with its own coding.
template <class R>
concept Record = requires(const R& record, const PlistValue& stored)
{
    {
        record.toPlist()
        } -> std::convertible_to<PlistValue>;
    {
        R::fromPlist(stored)
        } -> std::same_as<Decoded<R>>;
};

PlistValue encode(const QString& text);
PlistValue encode(qint64 number);
PlistValue encode(quint64 number);
PlistValue encode(double number);
PlistValue encode(bool flag);
PlistValue encode(const PlistDate& date);
PlistValue encode(const QMap<QString, QString>& map);

template <Record R> PlistValue encode(const R& record)
{
    return record.toPlist();
}

// Types coded outside their own definition (enumerations, platform records)
// provide, in their own namespace, found by argument lookup:
//   PlistValue encodePlist(const T&);
//   Decoded<T> decodePlist(const PlistValue&, Coding::As<T>);
template <class T> struct As {
};

template <class T>
concept Coded = requires(const T& value, const PlistValue& stored)
{
    {
        encodePlist(value)
        } -> std::convertible_to<PlistValue>;
    {
        decodePlist(stored, As<T> {})
        } -> std::same_as<Decoded<T>>;
};

template <Coded T> PlistValue encode(const T& value)
{
    return encodePlist(value);
}

template <class T> PlistValue encode(const QList<T>& list)
{
    PlistValue::Array array;
    array.reserve(list.size());
    for (const T& element : list)
        array.append(encode(element));
    return array;
}

std::optional<QString> decode(const PlistValue& stored, QString& out);
std::optional<QString> decode(const PlistValue& stored, qint64& out);
std::optional<QString> decode(const PlistValue& stored, quint64& out);
// A real, or an integer that a double holds exactly.
std::optional<QString> decode(const PlistValue& stored, double& out);
std::optional<QString> decode(const PlistValue& stored, bool& out);
std::optional<QString> decode(const PlistValue& stored, PlistDate& out);
std::optional<QString> decode(const PlistValue& stored, QMap<QString, QString>& out);

template <Record R> std::optional<QString> decode(const PlistValue& stored, R& out)
{
    Decoded<R> decoded = R::fromPlist(stored);
    if (!decoded)
        return decoded.errorText();
    out = std::move(decoded).value();
    return std::nullopt;
}

template <Coded T> std::optional<QString> decode(const PlistValue& stored, T& out)
{
    Decoded<T> decoded = decodePlist(stored, As<T> {});
    if (!decoded)
        return decoded.errorText();
    out = std::move(decoded).value();
    return std::nullopt;
}

QString wrongType(const char* expected, const PlistValue& found);

template <class T> std::optional<QString> decode(const PlistValue& stored, QList<T>& out)
{
    if (!stored.isArray())
        return wrongType("an array", stored);
    const PlistValue::Array array = stored.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        T element {};
        if (auto why = decode(array[i], element))
            return QStringLiteral("element %1: %2").arg(i).arg(*why);
        list.append(std::move(element));
    }
    out = std::move(list);
    return std::nullopt;
}

// Keys are passed as QStringLiteral so that no text is built per field.

// Writes a record's fields into a dictionary: required fields always, optional
// ones only when present.
class RecordWriter {
public:
    template <class T> void field(const QString& key, const T& value)
    {
        m_dictionary.insert(key, encode(value));
    }

    template <class T> void field(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_dictionary.insert(key, encode(*value));
    }

    PlistValue result() const { return m_dictionary; }

private:
    PlistValue::Dictionary m_dictionary;
};

// Reads a record's fields from a dictionary. A missing required key or a value of
// the wrong type stops the reading at the first such key; a missing optional key
// leaves the field absent; keys the record does not have are ignored.
class RecordReader {
public:
    RecordReader(const PlistValue& stored, const char* recordName);

    template <class T> void field(const QString& key, T& out)
    {
        if (failed())
            return;
        const PlistValue stored = m_dictionary.value(key);
        if (!stored.isValid())
            return fail(key, QStringLiteral("the required key is missing"));
        if (auto why = decode(stored, out))
            fail(key, *why);
    }

    template <class T> void field(const QString& key, std::optional<T>& out)
    {
        if (failed())
            return;
        const PlistValue stored = m_dictionary.value(key);
        if (!stored.isValid())
            return;
        T value {};
        if (auto why = decode(stored, value))
            return fail(key, *why);
        out = std::move(value);
    }

    bool failed() const { return m_error.has_value(); }

    // The record when every field was read, else the first error.
    template <class R> Decoded<R> finish(R record) const
    {
        if (m_error)
            return *m_error;
        return Decoded<R>(std::move(record));
    }

private:
    void fail(const QString& key, const QString& why);

    const char* m_recordName;
    PlistValue::Dictionary m_dictionary;
    std::optional<DecodeError> m_error;
};

} // namespace Coding
} // namespace vt
