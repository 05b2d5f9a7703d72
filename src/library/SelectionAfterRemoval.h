#pragma once

#include <QList>
#include <QSet>

#include <optional>

namespace vt {

// Which element to select after some of a shown list were removed.
namespace SelectionAfterRemoval {

// The first shown element after the first removed one that was not removed;
// else the one just before the first removed one; else none.
template <class T> std::optional<T> next(const QList<T>& shown, const QSet<T>& removed)
{
    if (removed.isEmpty() || shown.isEmpty())
        return std::nullopt;
    qsizetype first = -1;
    for (qsizetype i = 0; i < shown.size() && first < 0; ++i) {
        if (removed.contains(shown[i]))
            first = i;
    }
    if (first < 0)
        return std::nullopt;
    for (qsizetype i = first + 1; i < shown.size(); ++i) {
        if (!removed.contains(shown[i]))
            return shown[i];
    }
    if (first > 0)
        return shown[first - 1];
    return std::nullopt;
}

} // namespace SelectionAfterRemoval
} // namespace vt
