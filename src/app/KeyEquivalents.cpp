#include "app/KeyEquivalents.h"

namespace vt::KeyEquivalents {

namespace {

constexpr Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kOption = Qt::AltModifier;

} // namespace

Qt::KeyboardModifiers reduced(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

int digit(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return -1;
}

bool isTextEditingKey(const KeyPress& press)
{
    const Qt::KeyboardModifiers m = reduced(press.modifiers);
    switch (press.key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return m == kCommand;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return m == kCommand || m == (kCommand | Qt::ShiftModifier);
    default:
        return false;
    }
}

Outcome decide(const KeyPress& press, Context& context)
{
    const Qt::KeyboardModifiers m = reduced(press.modifiers);

    // 1. Option with the left or right arrow steps between views.
    if (m == kOption && (press.key == Qt::Key_Left || press.key == Qt::Key_Right)) {
        if (!context.keyWindowIsCatalogWindow())
            return Outcome::notHandled;
        return context.stepView(press.key == Qt::Key_Right ? 1 : -1) ? Outcome::handled : Outcome::notHandled;
    }

    // 2. Text being edited undoes its own typing and keeps its word and line
    //    keys (Ctrl+Backspace deletes the previous word there, not the files);
    //    arrows move the selection only when the catalog window can.
    if (m == kCommand || m == (kCommand | Qt::ShiftModifier)) {
        if (isTextEditingKey(press) && context.firstResponderIsTextView())
            return Outcome::notHandled;
        if (press.key == Qt::Key_Z && context.firstResponderIsTextView()) {
            context.sendToFirstResponder(m == kCommand ? QStringLiteral("undo:") : QStringLiteral("redo:"));
            return Outcome::handled;
        }
        if (m == kCommand && (press.key == Qt::Key_Up || press.key == Qt::Key_Down)) {
            if (!context.keyWindowIsCatalogWindow() || !context.canMoveSelection(press.key == Qt::Key_Up))
                return Outcome::notHandled;
        }
    }

    // 3. Rating keys reach the menu only when the catalog window can rate.
    if (press.keyDown && m == kOption) {
        const int d = digit(press.key);
        if (d >= 0 && d <= 5 && (!context.keyWindowIsCatalogWindow() || !context.canRateFromKeys()))
            return Outcome::notHandled;
    }

    // 4. Command-= zooms the thumbnails in, unless the media view zooms itself.
    //    Every modifier counts here, Caps Lock and the keypad included.
    if (press.modifiers == kCommand && !press.capsLock && press.key == Qt::Key_Equal) {
        if (context.currentCatalogShowsMediaView())
            return Outcome::normalMatching;
        if (context.sendZoomIn())
            return Outcome::handled;
    }

    return Outcome::normalMatching;
}

bool matches(const QKeySequence& equivalent, const KeyPress& press)
{
    if (equivalent.isEmpty() || equivalent.count() != 1 || press.key == 0)
        return false;
    const QKeyCombination wanted = equivalent[0];
    const Qt::KeyboardModifiers m = reduced(press.modifiers);
    if (wanted.key() == Qt::Key(press.key) && wanted.keyboardModifiers() == m)
        return true;
    const bool letter = press.key >= Qt::Key_A && press.key <= Qt::Key_Z;
    return !letter && m.testFlag(Qt::ShiftModifier) && wanted.key() == Qt::Key(press.key)
        && wanted.keyboardModifiers() == (m & ~Qt::ShiftModifier);
}

} // namespace vt::KeyEquivalents
