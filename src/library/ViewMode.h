#pragma once

#include <QString>

#include <optional>

namespace vt {

// The view a catalog window shows, stored by its raw text.
enum class ViewMode { thumbnails, list, media };

// The row size of the list view, stored by its raw text.
enum class ListSize { small, medium, large };

namespace ViewModes {
QString rawValue(ViewMode mode);
std::optional<ViewMode> fromRawValue(const QString& raw);
} // namespace ViewModes

namespace ListSizes {
QString rawValue(ListSize size);
std::optional<ListSize> fromRawValue(const QString& raw);
} // namespace ListSizes

} // namespace vt
