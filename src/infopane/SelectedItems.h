#pragma once

#include "library/ImageAsset.h"

#include <QList>

namespace vt {

// The shown items that every part of the pane works on. Two snapshots are equal
// when their stamps and counts are, without comparing the items.
struct SelectedItems {
    QList<ImageAsset> items;
    qint64 stamp = 0;

    SelectedItems() = default;
    explicit SelectedItems(QList<ImageAsset> items);
    qsizetype size() const { return items.size(); }
    bool isEmpty() const { return items.isEmpty(); }
    const ImageAsset& operator[](qsizetype i) const { return items[i]; }
    bool operator==(const SelectedItems& other) const
    {
        return stamp == other.stamp && items.size() == other.items.size();
    }
};

} // namespace vt
