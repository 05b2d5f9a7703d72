#pragma once

#include "platform/CommandResponder.h"

namespace vt {

// The commands the windowing system itself answers: closing, minimising,
// zooming and full screen of the active window, hiding and showing the
// application's windows, and bringing them all to the front.
class WindowCommands : public CommandResponder {
public:
    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;
};

} // namespace vt
