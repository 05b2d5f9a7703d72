#include "edits/UndoableAction.h"

namespace vt {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

QString UndoableAction::menuTitle() const
{
    return std::visit(Overloaded {
                          [](const Reorder& r) {
                              return r.isSort ? QStringLiteral("Undo Sort") : QStringLiteral("Undo Move");
                          },
                      },
        payload);
}

QString UndoableAction::redoMenuTitle() const
{
    return QStringLiteral("Redo ") + menuTitle().mid(5);
}

} // namespace vt
