/*
 * Translates view modes and list sizes to their stored texts and back. Each reverse lookup runs
 * through rawValue(), so a text is spelled in one place.
 */
#include "library/ViewMode.h"

namespace vt {

QString ViewModes::rawValue(ViewMode mode)
{
    switch (mode) {
    case ViewMode::thumbnails:
        return QStringLiteral("thumbnails");
    case ViewMode::list:
        return QStringLiteral("list");
    case ViewMode::media:
        return QStringLiteral("media");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<ViewMode> ViewModes::fromRawValue(const QString& raw)
{
    // A new mode must be added to this list too, or its stored text will not be read back. The
    // match is case-sensitive.
    for (ViewMode mode : { ViewMode::thumbnails, ViewMode::list, ViewMode::media }) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString ListSizes::rawValue(ListSize size)
{
    switch (size) {
    case ListSize::small:
        return QStringLiteral("small");
    case ListSize::medium:
        return QStringLiteral("medium");
    case ListSize::large:
        return QStringLiteral("large");
    }
    return {};
}

std::optional<ListSize> ListSizes::fromRawValue(const QString& raw)
{
    for (ListSize size : { ListSize::small, ListSize::medium, ListSize::large }) {
        if (rawValue(size) == raw)
            return size;
    }
    return std::nullopt;
}

} // namespace vt
