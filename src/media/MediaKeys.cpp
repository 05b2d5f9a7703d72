/*
 * Translates key presses into Action values for the picture view and for the player, without
 * carrying them out. In both functions the first matching rule wins: exact modifier combinations
 * are tested first, then a guard drops what is left with Ctrl, Alt or Meta, and plain arrows and
 * digits come last. Moving a rule across that guard changes which presses reach it. A press that
 * no rule takes gives a default Action.
 */
#include "media/MediaKeys.h"

namespace vt::MediaKeys {
namespace {

// Other fields keep their defaults; the Tab rule sets its own afterwards.
Action make(Action::Kind kind, int digit = 0)
{
    Action a;
    a.kind = kind;
    a.digit = digit;
    return a;
}

// The keypad flag is kept out of `four`, so none() and the exact tests still hold for keypad keys,
// which Qt marks with a modifier of their own.
struct Mods {
    bool keypad, shift, ctrl, alt, meta;
    Qt::KeyboardModifiers four;
    bool none() const { return four == Qt::NoModifier; }
    bool altOnly() const { return four == Qt::AltModifier; }
    bool ctrlOnly() const { return four == Qt::ControlModifier; }
};

Mods modsOf(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers four
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return { modifiers.testFlag(Qt::KeypadModifier), four.testFlag(Qt::ShiftModifier),
        four.testFlag(Qt::ControlModifier), four.testFlag(Qt::AltModifier), four.testFlag(Qt::MetaModifier),
        four };
}

bool isPrevious(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up;
}

bool isNext(int key)
{
    return key == Qt::Key_Right || key == Qt::Key_Down;
}

// A digit alone labels: with Shift only when the layout's shifted key types
// the digit itself (the key then arrives as the digit) or on the keypad.
std::optional<int> labelDigit(int key, const Mods& m, const QString& text)
{
    const std::optional<int> digit = digitOf(key);
    if (!digit)
        return std::nullopt;
    if (!m.shift || m.keypad)
        return digit;
    // On a French layout Shift and a top-row key type "1", which labels. On a US layout Shift+1
    // arrives as an exclamation mark, so digitOf has already given none.
    if (text.size() == 1 && text.at(0).isDigit())
        return digit;
    return std::nullopt;
}

} // namespace

std::optional<int> digitOf(int key)
{
    // Relies on Qt numbering the ten digit keys consecutively.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

Action pictureKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const Mods m = modsOf(modifiers);
    const std::optional<int> digit = digitOf(key);
    if (m.ctrl && m.shift && key == Qt::Key_F)
        return make(Action::Kind::toggleActualSize);
    // Shift is ignored here, so zooming in works whether the layout reports plus or equals for the
    // key.
    if (m.ctrl) {
        if (key == Qt::Key_Plus || key == Qt::Key_Equal)
            return make(Action::Kind::zoomIn);
        if (key == Qt::Key_Minus || key == Qt::Key_Underscore)
            return make(Action::Kind::zoomOut);
        if (key == Qt::Key_0)
            return make(Action::Kind::fit);
    }
    // Qt tells the keypad's Enter from the main Return key; bare Return matches no rule.
    if (key == Qt::Key_Enter && m.none())
        return make(Action::Kind::rename);
    if (key == Qt::Key_Return && m.altOnly())
        return make(Action::Kind::rename);
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && m.altOnly())
        return make(Action::Kind::nothing);
    // Tests that a digit is present, so 0 counts as a rating. Alt+6 fails here and stops at the
    // guard instead of becoming a label.
    if (digit && *digit <= 5 && m.altOnly())
        return make(Action::Kind::rating, *digit);
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m.ctrlOnly())
        return make(Action::Kind::nothing);
    // Has to precede the guard, because Alt is allowed and selects the section variant. Shift+Tab
    // usually arrives as Backtab, so either sign means backward.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m.ctrl && !m.meta) {
        Action a = make(Action::Kind::tabCycle);
        a.backward = m.shift || key == Qt::Key_Backtab;
        a.section = m.alt;
        return a;
    }
    // Shift alone gets past, leaving labelDigit to judge shifted digits.
    if (m.ctrl || m.alt || m.meta)
        return {};
    if (isPrevious(key))
        return make(Action::Kind::previous);
    if (isNext(key))
        return make(Action::Kind::next);
    if (const std::optional<int> label = labelDigit(key, m, text))
        return make(Action::Kind::label, *label);
    return {};
}

Action playerKey(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool playing)
{
    const Mods m = modsOf(modifiers);
    const std::optional<int> digit = digitOf(key);
    if (key == Qt::Key_Enter && m.none())
        return make(Action::Kind::rename);
    if (key == Qt::Key_Return && m.altOnly())
        return make(Action::Kind::rename);
    if (digit && *digit <= 5 && m.altOnly())
        return make(Action::Kind::rating, *digit);
    // Escape is taken only while playing; otherwise it falls through to the default Action.
    if (key == Qt::Key_Escape && m.none() && playing)
        return make(Action::Kind::pausePlayer);
    // Zoom combinations have no rule in the player, so Ctrl+0 ends here.
    if (m.ctrl || m.alt || m.meta)
        return {};
    if (isPrevious(key))
        return make(Action::Kind::previous);
    if (isNext(key))
        return make(Action::Kind::next);
    if (key == Qt::Key_Space)
        return make(Action::Kind::togglePlay);
    if (const std::optional<int> label = labelDigit(key, m, text))
        return make(Action::Kind::label, *label);
    return {};
}

} // namespace vt::MediaKeys
