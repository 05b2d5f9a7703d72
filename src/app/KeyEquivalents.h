#pragma once

#include <QKeySequence>
#include <QString>

namespace vt {

// The decisions the main menu makes about a key before the usual matching of
// key equivalents: text being edited gets its own undo, Option with the arrows
// steps between views, arrows and rating digits reach the menu only when the
// catalog window can act on them, and Command-= zooms in. Command is Ctrl here,
// Option is Alt and Control is Meta.
namespace KeyEquivalents {

struct KeyPress {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers; // as the event carries them, keypad included
    bool capsLock = false;
    bool keyDown = true;
};

// What the decisions need to know of the windows, and the two commands they send.
class Context {
public:
    virtual ~Context() = default;
    virtual bool keyWindowIsCatalogWindow() const = 0;
    // The catalog window steps to the neighbouring view; whether it did.
    virtual bool stepView(int by) = 0;
    virtual bool canMoveSelection(bool toTop) const = 0;
    virtual bool canRateFromKeys() const = 0;
    // The first responder is a text view with an undo of its own.
    virtual bool firstResponderIsTextView() const = 0;
    // Sends "undo:" or "redo:" to the responders.
    virtual void sendToFirstResponder(const QString& action) = 0;
    virtual bool currentCatalogShowsMediaView() const = 0;
    // Sends "zoomInThumbnails:"; whether some responder took it.
    virtual bool sendZoomIn() = 0;
};

enum class Outcome {
    handled, // the key is used up
    notHandled, // the menu leaves the key to the window
    normalMatching, // the items' key equivalents decide
};

Outcome decide(const KeyPress& press, Context& context);

// The keys a text field edits with on this desktop, Ctrl held: deleting a
// word (Backspace, Delete) and moving or selecting by word and to either end
// (the arrows left and right, Home, End, with or without Shift).
bool isTextEditingKey(const KeyPress& press);

// The four modifiers the menu knows.
Qt::KeyboardModifiers reduced(Qt::KeyboardModifiers modifiers);

// Whether the key press is the item's key equivalent. Shift that only serves
// to type a symbol ("+" is Shift-= on many keyboards) may be left out.
bool matches(const QKeySequence& equivalent, const KeyPress& press);

// The digit of a main-row or keypad digit key; -1 for other keys.
int digit(int key);

} // namespace KeyEquivalents
} // namespace vt
