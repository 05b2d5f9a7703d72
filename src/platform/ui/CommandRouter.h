#pragma once

#include "platform/CommandResponder.h"
#include "platform/ui/TextFieldCommands.h"
#include "platform/ui/WindowCommands.h"

#include <QList>

#include <array>
#include <functional>

class QWidget;

namespace vt {

// Finds who answers a menu command, asked before a menu shows and before a key
// equivalent fires: the text field with the focus, the catalog window, the map
// window, the catalog document, the document controller, the windowing
// system's own commands and finally the application. The router itself knows
// the text fields, the windows and the windowing system; the application puts
// in the stages of the documents and of its own commands.
class CommandRouter {
public:
    enum class Stage {
        focus,
        catalogWindow,
        mapWindow,
        document,
        documentController,
        framework,
        application
    };
    static constexpr int stageCount = 7;
    using Provider = std::function<CommandResponder*()>;

    static CommandRouter& shared();
    CommandRouter();

    // Replaces how a stage finds its responder; an empty provider leaves the
    // stage out.
    void setProvider(Stage stage, Provider provider);

    // The responders in force now, front first.
    QList<CommandResponder*> chain();

    bool validate(MenuItemState& item);
    bool send(const MenuItemState& item);
    bool send(const QString& action);

    // The Quit item goes to no responder but to this target (the
    // application's commands set it); without one Quit does nothing.
    void setQuitTarget(std::function<void()> target) { m_quit = std::move(target); }
    void quit();

    // The window that menu commands act on, and the widget in it that has the
    // keyboard focus (also while a menu of that window is open).
    static QWidget* keyWindow();
    static QWidget* firstResponder();

private:
    std::array<Provider, stageCount> m_providers;
    TextFieldCommands m_textField;
    WindowCommands m_framework;
    std::function<void()> m_quit;
};

} // namespace vt
