#pragma once

#include <QString>

#include <optional>

namespace vt {

// Decimal numbers written in tags, sidecars and typed fields.
namespace FiniteNumber {

// The number the text writes in the C locale's form (white space around it is
// passed over), when it is finite: none for other text, infinities and NaN.
std::optional<double> of(const QString& text);

} // namespace FiniteNumber
} // namespace vt
