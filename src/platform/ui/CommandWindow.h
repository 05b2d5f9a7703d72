#pragma once

class QString;
class QWidget;

namespace vt {

class CommandResponder;

// A top-level window that answers menu commands through a responder of its
// own (the window and its controller as one). The command router asks the key
// window for it; windows that are themselves responders need not be one.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;

    virtual CommandResponder* windowCommands() = 0;

    // The command window of a top-level widget, or null.
    static CommandWindow* of(QWidget* window);
    // Carries out `action` ("relocateSelected:") through the window's
    // responder; false when the window answers no such command.
    static bool send(QWidget* window, const QString& action);
};

} // namespace vt
