/*
 * Drops captions that carry nothing and returns the others unchanged, surrounding spaces included.
 */
#include "library/PresentedCaption.h"

namespace vt {

std::optional<QString> presentedCaption(const std::optional<QString>& caption, const std::optional<QString>& make)
{
    if (!caption || caption->trimmed().isEmpty())
        return std::nullopt;
    // An exact match: "Default" is kept, and so is "default" without a make.
    if (*caption == QLatin1String("default") && make && make->contains(QLatin1String("DJI"), Qt::CaseInsensitive))
        return std::nullopt;
    return caption;
}

} // namespace vt
