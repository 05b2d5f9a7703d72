#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

namespace vt {

// What the find bar needs of the window around it, handed in where the
// window's content is made: keyboard focus between the window's stops and
// sections, focus back to the item view, and the window's symbols.
struct FindServices {
    std::function<void(QWidget* from, bool backward)> move;
    std::function<void(QWidget* from, bool backward)> moveSection;
    std::function<void(QWidget* window)> returnToItemView;
    std::function<QIcon(const QString& symbol)> symbol;
};

} // namespace vt
