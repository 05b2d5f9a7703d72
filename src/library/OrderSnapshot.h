#pragma once

#include "library/SortField.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

// What an undo of a sort or a manual move puts back.
struct OrderSnapshot {
    QList<QUuid> order;
    std::optional<SortField> sortField;
    bool sortAscending = true;
    std::optional<SortField> lastSortField;
    bool lastSortAscending = true;
    QSet<QUuid> selection;
    std::optional<QUuid> anchor;

    bool operator==(const OrderSnapshot&) const = default;
};

} // namespace vt
