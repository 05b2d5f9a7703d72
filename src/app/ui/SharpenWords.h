#pragma once

#include <functional>
#include <memory>

class QMessageBox;

namespace vt {

class UserDefaults;

// The notice that a catalog is fully ready once its previews are sharpened,
// shown only while the application is active and until the user ticks its
// do-not-show-again box ("SharpenReadyAlertSuppressed").
namespace SharpenWords {

inline constexpr const char* suppressedKey = "SharpenReadyAlertSuppressed";

// Shows the notice now, or once `isActive` says the application is active,
// unless `settings` hold it suppressed; a ticked box is kept there.
void present(UserDefaults& settings, const std::function<bool()>& isActive);
std::unique_ptr<QMessageBox> makeAlert();

} // namespace SharpenWords
} // namespace vt
