#pragma once

#include <QString>

#include <optional>

namespace vt {

// How a picture fills its tile, stored by its raw text.
enum class SlideshowSizing { scaleToFit, fitWidth, fitHeight, pinSmaller, actualSize };

namespace SlideshowSizings {
QString rawValue(SlideshowSizing sizing);
// Only the exact raw texts name a case.
std::optional<SlideshowSizing> fromRawValue(const QString& raw);
} // namespace SlideshowSizings

} // namespace vt
