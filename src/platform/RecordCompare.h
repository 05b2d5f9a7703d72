#pragma once

#include "platform/PlistValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace vt {

// Field equality and hashing shared by the stored records. Texts compare under
// canonical equivalence; reals and dates compare exactly, except that a NaN equals
// a NaN so that every record equals itself; lists compare in order; text maps
// compare as unordered maps.
namespace RecordCompare {

inline std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

bool equal(const QString& a, const QString& b);
bool equal(qint64 a, qint64 b);
bool equal(quint64 a, quint64 b);
bool equal(double a, double b);
bool equal(bool a, bool b);
bool equal(const PlistDate& a, const PlistDate& b);
bool equal(const QMap<QString, QString>& a, const QMap<QString, QString>& b);

std::size_t hash(std::size_t seed, const QString& value);
std::size_t hash(std::size_t seed, qint64 value);
std::size_t hash(std::size_t seed, quint64 value);
std::size_t hash(std::size_t seed, double value);
std::size_t hash(std::size_t seed, bool value);
std::size_t hash(std::size_t seed, const PlistDate& value);
std::size_t hash(std::size_t seed, const QMap<QString, QString>& value);

// Records with their own == and qHash (places, stamps, identities).
template <class R>
requires requires(const R& r)
{
    {
        r == r
        } -> std::convertible_to<bool>;
    {
        qHash(r, std::size_t(0))
        } -> std::convertible_to<std::size_t>;
}
bool equal(const R& a, const R& b)
{
    return a == b;
}

template <class R>
requires requires(const R& r)
{
    {
        qHash(r, std::size_t(0))
        } -> std::convertible_to<std::size_t>;
}
std::size_t hash(std::size_t seed, const R& value)
{
    return combine(seed, qHash(value, std::size_t(0)));
}

template <class T> bool equal(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equal(a[i], b[i]))
            return false;
    }
    return true;
}

template <class T> std::size_t hash(std::size_t seed, const QList<T>& list)
{
    seed = combine(seed, std::size_t(list.size()));
    for (const T& element : list)
        seed = hash(seed, element);
    return seed;
}

// An absent value equals only an absent value.
template <class T> bool equal(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

// A presence flag, then the value when present.
template <class T> std::size_t hash(std::size_t seed, const std::optional<T>& value)
{
    seed = combine(seed, value ? 1 : 0);
    return value ? hash(seed, *value) : seed;
}

} // namespace RecordCompare
} // namespace vt
