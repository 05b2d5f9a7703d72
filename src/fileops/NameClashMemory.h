#pragma once

#include "library/ClashReply.h"

#include <optional>

namespace vt {

class UserDefaults;

// The answer to name clashes the user does not want to be asked again: until
// the application quits, or for good under "VT.nameClash.remembered". Stop is
// never remembered. Callable from any thread.
namespace NameClashMemory {

inline constexpr const char* key = "VT.nameClash.remembered";

std::optional<ClashAnswer> remembered();
std::optional<ClashAnswer> remembered(const UserDefaults& defaults);
void remember(ClashAnswer answer, bool always);
void remember(ClashAnswer answer, bool always, UserDefaults& defaults);
// The reset of warnings: forgets both.
void forget(UserDefaults& defaults);

} // namespace NameClashMemory
} // namespace vt
