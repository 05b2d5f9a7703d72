/*
 * Checks that a menu action goes to the first responder in the chain that answers it, and that
 * this responder alone decides whether the item is enabled. The fakes have overlapping action
 * lists, so a wrong order of lookup shows up as a wrong target, a wrong state or a wrong record of
 * what was performed.
 */
#include "platform/CommandChain.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A responder that answers a fixed set of actions and records what it is sent.
class FakeResponder : public CommandResponder {
public:
    explicit FakeResponder(QStringList actions, bool enabled = true)
        : m_actions(std::move(actions))
        , m_enabled(enabled)
    {
    }
    bool answers(const QString& action) const override { return m_actions.contains(action); }
    bool validateMenuItem(MenuItemState&) override { return m_enabled; }
    void perform(const MenuItemState& item) override { performed << item; }

    QList<MenuItemState> performed;

private:
    QStringList m_actions;
    bool m_enabled;
};

TEST(CommandChainTest, FirstAnsweringResponderValidatesAndPerforms)
{
    // Disabled, yet it still answers copy:. The window answers copy: too and is enabled, so a
    // lookup that passed over disabled responders would make the validation below true.
    FakeResponder text({ "copy:", "paste:" }, false);
    FakeResponder window({ "copy:", "showFind:" });
    FakeResponder app({ "showFind:", "showAboutPanel:" });
    const QList<CommandResponder*> chain { &text, &window, &app };

    EXPECT_EQ(CommandChain::target(chain, "copy:"), &text);
    EXPECT_EQ(CommandChain::target(chain, "showFind:"), &window);
    EXPECT_EQ(CommandChain::target(chain, "showAboutPanel:"), &app);
    EXPECT_EQ(CommandChain::target(chain, "newDocument:"), nullptr);
    EXPECT_EQ(CommandChain::target(chain, ""), nullptr);

    MenuItemState copy { "copy:", "Copy" };
    EXPECT_FALSE(CommandChain::validate(chain, copy)); // the text field answers it, disabled
    MenuItemState missing { "newDocument:", "New" };
    EXPECT_FALSE(CommandChain::validate(chain, missing));
    MenuItemState find { "showFind:", "Find…" };
    EXPECT_TRUE(CommandChain::validate(chain, find));

    // Both window and app answer showFind:. The window stands earlier, so it records the one item
    // and the app records none.
    EXPECT_TRUE(CommandChain::send(chain, find));
    ASSERT_EQ(window.performed.size(), 1);
    EXPECT_TRUE(app.performed.isEmpty());
    // With no responder to take the action, send reports false, just as validate does.
    EXPECT_FALSE(CommandChain::send(chain, missing));
}

} // namespace
} // namespace vt
