#pragma once

class QApplication;

namespace vt::Appearance {

// The application always uses the dark appearance.
void applyDark(QApplication& app);

} // namespace vt::Appearance
