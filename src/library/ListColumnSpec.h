#pragma once

#include "platform/PlistValue.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vt {

// One column of a catalog's list view: a column identifier and its width in
// points. Saved in the catalog as a dictionary with the keys "id" and "width".
struct ListColumnSpec {
    QString id;
    double width = 0;

    bool operator==(const ListColumnSpec& other) const = default;

    PlistValue toPlist() const
    {
        PlistValue::Dictionary dictionary;
        dictionary.insert(QStringLiteral("id"), id);
        dictionary.insert(QStringLiteral("width"), width);
        return dictionary;
    }

    // Both keys are required; a width may have been stored as an integer.
    static std::optional<ListColumnSpec> fromPlist(const PlistValue& value)
    {
        if (!value.isDictionary())
            return std::nullopt;
        const PlistValue idValue = value.value(QStringLiteral("id"));
        const PlistValue widthValue = value.value(QStringLiteral("width"));
        if (!idValue.isString() || !widthValue.isNumber())
            return std::nullopt;
        return ListColumnSpec { idValue.toString(), widthValue.toDouble() };
    }
};

inline size_t qHash(const ListColumnSpec& spec, size_t seed = 0)
{
    return qHashMulti(seed, spec.id, spec.width);
}

} // namespace vt
