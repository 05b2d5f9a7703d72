#pragma once

#include <QString>
#include <QVariant>

namespace vt {

// A menu item as validation sees it and may change it: its action (named like
// "saveDocument:"), title, state and the values a command reads from it.
struct MenuItemState {
    QString action {};
    QString title {};
    bool enabled = true;
    bool checked = false;
    bool hidden = false;
    int tag = 0;
    QVariant representedObject {};
};

// Something that answers menu commands: a text field, a catalog window, the
// map window, a document, the document controller or the application. The one
// that answers an action also validates its item.
class CommandResponder {
public:
    virtual ~CommandResponder() = default;

    // Whether this responder implements the action at all.
    virtual bool answers(const QString& action) const = 0;
    // Enables, titles or ticks the item; answers whether it is enabled.
    virtual bool validateMenuItem(MenuItemState& item)
    {
        Q_UNUSED(item);
        return true;
    }
    // Carries the command out.
    virtual void perform(const MenuItemState& item) = 0;
};

} // namespace vt
