#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>

#include <cstddef>

namespace vt {

// Text comparisons that every record and sort uses.
namespace TextCompare {

// Equality under Unicode canonical equivalence: a letter with a combining
// accent equals the same letter precomposed.
bool canonicalEqual(const QString& a, const QString& b);

// A hash consistent with canonicalEqual.
std::size_t canonicalHash(const QString& text, std::size_t seed = 0);

// The file manager's ordering: case ignored, runs of digits compared by their
// value, the rest by the user's locale. Negative, zero or positive. Safe on any
// thread (one collator per thread).
int localizedStandard(const QString& a, const QString& b);

// A key whose comparison gives the same order as localizedStandard, for sorting
// many texts. Made on the calling thread's collator.
QCollatorSortKey localizedStandardKey(const QString& text);

// The same key as plain bytes, to keep and compare without the collator:
// compareKeyBytes orders them as localizedStandardKey's keys are ordered.
QByteArray localizedStandardKeyBytes(const QString& text);
int compareKeyBytes(const QByteArray& a, const QByteArray& b);

} // namespace TextCompare
} // namespace vt
