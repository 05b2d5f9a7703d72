/*
 * Pairs an equality with a seeded hash for each kind of stored field, so that two fields that
 * compare equal also leave the same hash. Each hash folds its value into the seed through combine,
 * whose result depends on order, so a record must chain its fields in one fixed order. Whoever
 * changes one half of a pair must change the other with it.
 */
#include "platform/RecordCompare.h"

#include "platform/TextCompare.h"

#include <QHash>

#include <cmath>

namespace vt::RecordCompare {

namespace {

// NaN and negative zero each get one hash, matching equal().
std::size_t realHash(double value)
{
    // NaNs can differ in sign and payload bits, which equal() ignores, so one constant serves them
    // all.
    if (std::isnan(value))
        return 0x7ff8;
    // The test holds for -0.0 too, and the assignment drops its sign.
    if (value == 0)
        value = 0;
    return qHash(value);
}

// Keys that differ only in composition merge here, and the last in the source's key order wins:
// "e" plus U+0301 sorts before U+00E9, so the value under U+00E9 stays.
QMap<QString, QString> canonicalMap(const QMap<QString, QString>& map)
{
    QMap<QString, QString> canonical;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        canonical.insert(it.key().normalized(QString::NormalizationForm_D),
            it.value().normalized(QString::NormalizationForm_D));
    return canonical;
}

} // namespace

bool equal(const QString& a, const QString& b)
{
    return TextCompare::canonicalEqual(a, b);
}

bool equal(qint64 a, qint64 b)
{
    return a == b;
}

bool equal(quint64 a, quint64 b)
{
    return a == b;
}

bool equal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool equal(bool a, bool b)
{
    return a == b;
}

bool equal(const PlistDate& a, const PlistDate& b)
{
    return equal(a.secondsSince2001, b.secondsSince2001);
}

bool equal(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    if (a.size() != b.size())
        return false;
    // An exact match spares normalizing both maps.
    if (a == b)
        return true;
    return canonicalMap(a) == canonicalMap(b);
}

std::size_t hash(std::size_t seed, const QString& value)
{
    return combine(seed, TextCompare::canonicalHash(value));
}

std::size_t hash(std::size_t seed, qint64 value)
{
    return combine(seed, qHash(value));
}

std::size_t hash(std::size_t seed, quint64 value)
{
    return combine(seed, qHash(value));
}

std::size_t hash(std::size_t seed, double value)
{
    return combine(seed, realHash(value));
}

std::size_t hash(std::size_t seed, bool value)
{
    return combine(seed, value ? 1 : 2);
}

std::size_t hash(std::size_t seed, const PlistDate& value)
{
    return combine(seed, realHash(value.secondsSince2001));
}

std::size_t hash(std::size_t seed, const QMap<QString, QString>& value)
{
    // Unordered by nature: the canonical map iterates in key order.
    const QMap<QString, QString> canonical = canonicalMap(value);
    // The count goes in first, so an entry that moves between two neighbouring maps changes the
    // hash.
    seed = combine(seed, std::size_t(canonical.size()));
    for (auto it = canonical.cbegin(); it != canonical.cend(); ++it)
        seed = combine(combine(seed, qHash(it.key())), qHash(it.value()));
    return seed;
}

} // namespace vt::RecordCompare
