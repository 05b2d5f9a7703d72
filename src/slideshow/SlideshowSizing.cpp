/*
 * Turns a sizing into its raw text and back, with the way back comparing against rawValue itself
 * so that the two directions agree.
 */
#include "slideshow/SlideshowSizing.h"

#include <array>

namespace vt::SlideshowSizings {
namespace {
// fromRawValue finds only the cases listed here, so a new sizing needs an entry in this list as
// well as in the switch below.
constexpr std::array<SlideshowSizing, 5> kAll { SlideshowSizing::scaleToFit, SlideshowSizing::fitWidth,
    SlideshowSizing::fitHeight, SlideshowSizing::pinSmaller, SlideshowSizing::actualSize };
}

QString rawValue(SlideshowSizing sizing)
{
    switch (sizing) {
    case SlideshowSizing::scaleToFit:
        return QStringLiteral("scaleToFit");
    case SlideshowSizing::fitWidth:
        return QStringLiteral("fitWidth");
    case SlideshowSizing::fitHeight:
        return QStringLiteral("fitHeight");
    case SlideshowSizing::pinSmaller:
        return QStringLiteral("pinSmaller");
    case SlideshowSizing::actualSize:
        return QStringLiteral("actualSize");
    }
    // Reached only by a value outside the enum; it gives a null string.
    return {};
}

std::optional<SlideshowSizing> fromRawValue(const QString& raw)
{
    for (SlideshowSizing s : kAll)
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

} // namespace vt::SlideshowSizings
