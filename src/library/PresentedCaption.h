#pragma once

#include <QString>

#include <optional>

namespace vt {

// The caption to store and show for a file's caption: none when it is blank,
// and none for the placeholder "default" that some drones write.
std::optional<QString> presentedCaption(const std::optional<QString>& caption, const std::optional<QString>& make);

} // namespace vt
