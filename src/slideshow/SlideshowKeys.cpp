#include "slideshow/SlideshowKeys.h"

#include <optional>

namespace vt::SlideshowKeys {
namespace {

Action make(Action::Kind kind, int digit = 0)
{
    return Action { kind, digit };
}

std::optional<int> digitOf(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

} // namespace

Action action(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const Qt::KeyboardModifiers four
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const bool shift = four.testFlag(Qt::ShiftModifier);
    const bool command = four & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const std::optional<int> digit = digitOf(key);

    if (key == Qt::Key_Escape)
        return make(Action::Kind::stop);
    if (key == Qt::Key_F && four == Qt::ControlModifier)
        return make(Action::Kind::stepScopeUp);
    if ((key == Qt::Key_Return && four == Qt::ShiftModifier)
        || (key == Qt::Key_Enter && four == Qt::NoModifier))
        return make(Action::Kind::togglePanel);
    if (digit && *digit <= 5 && four == Qt::AltModifier)
        return make(Action::Kind::rate, *digit);
    if (command)
        return make(Action::Kind::passOn);
    if (key == Qt::Key_Left || key == Qt::Key_Up)
        return make(Action::Kind::previous);
    if (key == Qt::Key_Right || key == Qt::Key_Down)
        return make(Action::Kind::next);
    if (key == Qt::Key_Space)
        return make(Action::Kind::togglePause);
    // With Shift only where the layout's shifted key types the digit itself.
    if (digit && (!shift || keypad || (text.size() == 1 && text.at(0).isDigit())))
        return make(Action::Kind::label, *digit);
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return make(Action::Kind::swallow);
    return make(Action::Kind::passOn);
}

} // namespace vt::SlideshowKeys
