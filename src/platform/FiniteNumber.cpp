#include "platform/FiniteNumber.h"

#include <cmath>

namespace vt::FiniteNumber {

std::optional<double> of(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace vt::FiniteNumber
