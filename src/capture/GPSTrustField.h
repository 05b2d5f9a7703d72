#pragma once

#include <QString>

#include <optional>

namespace vt {

struct ExtendedMetadata;

// The GPS trust field of the info pane.
namespace GPSTrustField {

// Why the item's position is trusted or not, when something other than its
// device decides; none without a position.
std::optional<QString> infoText(const ExtendedMetadata* metadata);

} // namespace GPSTrustField
} // namespace vt
