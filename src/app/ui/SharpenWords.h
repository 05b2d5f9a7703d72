#pragma once

#include <memory>

class QMessageBox;

namespace vt {

class UserDefaults;

// The notice that a catalog is fully ready once its previews are sharpened,
// shown only while the application is active and until the user ticks its
// do-not-show-again box ("SharpenReadyAlertSuppressed").
namespace SharpenWords {

inline constexpr const char* suppressedKey = "SharpenReadyAlertSuppressed";

// The settings read and written; the shared ones unless a test replaces them.
UserDefaults*& settings();

void present();
std::unique_ptr<QMessageBox> makeAlert();

} // namespace SharpenWords
} // namespace vt
