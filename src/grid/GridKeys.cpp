/*
 * Turns one key press into an Action by a list of rules in which the first match wins. decide
 * works out the modifiers once, then tries the rules from the narrow ones, which need an exact set
 * of modifiers, to the wide ones, so moving a rule can change what a key does. It only names the
 * action and its details; carrying it out is left to the caller.
 */
#include "grid/GridKeys.h"

namespace vt::GridKeys {
namespace {

using GridGeometry::ArrowDir;
using GridGeometry::PageDir;

std::optional<ArrowDir> arrowOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return ArrowDir::left;
    case Qt::Key_Right:
        return ArrowDir::right;
    case Qt::Key_Up:
        return ArrowDir::up;
    case Qt::Key_Down:
        return ArrowDir::down;
    default:
        return std::nullopt;
    }
}

std::optional<PageDir> pageOf(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
        return PageDir::pageUp;
    case Qt::Key_PageDown:
        return PageDir::pageDown;
    case Qt::Key_Home:
        return PageDir::home;
    case Qt::Key_End:
        return PageDir::end;
    default:
        return std::nullopt;
    }
}

// Leaves the other fields at their defaults; decide then fills in those the kind uses.
Action make(Action::Kind kind)
{
    Action a;
    a.kind = kind;
    return a;
}

} // namespace

std::optional<int> digitOf(int key)
{
    // Relies on the codes of 0 to 9 being consecutive. Qt gives keypad digits the same codes and
    // tells them apart by KeypadModifier.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

Action decide(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool hasSelection)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The keypad flag is left out, so that exact tests such as m == Qt::ShiftModifier also hold
    // for arrows reported with it.
    const Qt::KeyboardModifiers m
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shift = m.testFlag(Qt::ShiftModifier);
    const bool ctrl = m.testFlag(Qt::ControlModifier);
    const bool alt = m.testFlag(Qt::AltModifier);
    const bool meta = m.testFlag(Qt::MetaModifier);
    const std::optional<ArrowDir> arrow = arrowOf(key);

    // 1. Option with Left or Right.
    if (arrow && (*arrow == ArrowDir::left || *arrow == ArrowDir::right) && m == Qt::AltModifier)
        return make(Action::Kind::nothing);
    // 2. Tab (Shift-Tab arrives as Backtab).
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ctrl && !meta) {
        Action a = make(Action::Kind::tabCycle);
        a.backward = shift || key == Qt::Key_Backtab;
        // Alt does not stop the rule but asks for a move by section.
        a.section = alt;
        return a;
    }
    // 3. Shift with an arrow.
    if (arrow && m == Qt::ShiftModifier) {
        Action a = make(Action::Kind::extend);
        a.arrow = *arrow;
        return a;
    }
    // 4. Command with Up or Down.
    if (arrow && (*arrow == ArrowDir::up || *arrow == ArrowDir::down) && m == Qt::ControlModifier)
        return make(Action::Kind::nothing);
    // 5, 6. Return and Enter.
    const bool isReturn = key == Qt::Key_Return && !keypad;
    const bool isEnter = key == Qt::Key_Enter || (key == Qt::Key_Return && keypad);
    if (isReturn || isEnter) {
        if ((isReturn && (m == Qt::NoModifier || m == Qt::AltModifier)) || (isEnter && m == Qt::NoModifier))
            return make(Action::Kind::rename);
        // Return with other modifiers ends here and reaches no later rule.
        return make(Action::Kind::notConsumed);
    }
    // 7, 8. Delete: Backspace is the key marked Delete on the command-key layout.
    if (key == Qt::Key_Backspace)
        return make(ctrl ? Action::Kind::moveToTrash : Action::Kind::removeFromCatalog);
    // 9. Page keys.
    if (const std::optional<PageDir> page = pageOf(key)) {
        Action a = make(Action::Kind::page);
        a.page = *page;
        return a;
    }
    // 10. Arrows with any other modifiers.
    if (arrow) {
        Action a = make(Action::Kind::move);
        a.arrow = *arrow;
        return a;
    }
    const std::optional<int> digit = digitOf(key);
    // 11. Option with 0 to 5.
    if (digit && m == Qt::AltModifier && *digit <= 5) {
        Action a = make(Action::Kind::rating);
        a.digit = *digit;
        return a;
    }
    // 12. A digit without Control, Option and Command.
    if (digit && !ctrl && !alt && !meta) {
        // With Shift a main-row key may type a symbol, or on some layouts the digit itself, so the
        // typed text decides. Keypad digits skip this test.
        if (shift && !keypad && !(text.size() == 1 && text.at(0).isDigit()))
            return make(Action::Kind::notConsumed);
        if (!hasSelection)
            return make(Action::Kind::notConsumed);
        Action a = make(Action::Kind::label);
        a.digit = *digit;
        return a;
    }
    return make(Action::Kind::notConsumed);
}

} // namespace vt::GridKeys
