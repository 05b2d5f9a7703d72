#pragma once

#include "catalog/ui/CatalogWindowRole.h"
#include "platform/CommandResponder.h"

#include <QWidget>

#include <functional>

namespace vt::test {

// A top-level window that shows one library and answers "finishAdding:", as
// far as the catalog's panels and alerts need a catalog window.
class FakeCatalogWindow : public QWidget, public CatalogWindowRole, public CommandResponder {
public:
    explicit FakeCatalogWindow(ImageLibrary* library)
        : m_library(library)
    {
        resize(400, 300);
    }

    CommandResponder* windowCommands() override { return this; }
    ImageLibrary* catalogLibrary() override { return m_library; }
    bool stepView(int) override { return false; }
    bool canMoveSelection(bool) const override { return false; }
    bool canRateFromKeys() const override { return false; }

    bool answers(const QString& action) const override { return action == QStringLiteral("finishAdding:"); }
    void perform(const MenuItemState& item) override
    {
        if (item.action == QStringLiteral("finishAdding:"))
            ++finishAddingAsked;
    }

    int finishAddingAsked = 0;

private:
    ImageLibrary* m_library;
};

} // namespace vt::test
