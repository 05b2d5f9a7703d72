#pragma once

#include "platform/Coding.h"
#include "platform/PlistValue.h"

#include <QHashFunctions>
#include <QString>

namespace vt {

// One column of a catalog's list view: a column identifier and its width in
// points. Saved in the catalog as a dictionary with the keys "id" and "width",
// both required.
struct ListColumnSpec {
    QString id;
    double width = 0;

    bool operator==(const ListColumnSpec& other) const = default;

    PlistValue toPlist() const;
    static Decoded<ListColumnSpec> fromPlist(const PlistValue& stored);
};

size_t qHash(const ListColumnSpec& spec, size_t seed = 0);

} // namespace vt
