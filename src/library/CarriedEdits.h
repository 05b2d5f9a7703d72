#pragma once

#include "library/LabelColor.h"
#include "library/MetaFieldSet.h"
#include "library/ShownPlace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// An item's unsaved edits and pending fields, carried to another catalog or
// to an item added again.
struct CarriedEdits {
    bool labelChangePending = false;
    std::optional<LabelColor> label;
    std::optional<qint64> rating;
    std::optional<QString> caption;
    QHash<MetaField, QString> text;
    QHash<MetaField, QStringList> lists;
    std::optional<QList<ShownPlace>> places;
    std::optional<int> orientation;
    MetaFieldSet pending;

    // A label without labelChangePending carries nothing.
    bool isEmpty() const;
};

} // namespace vt
