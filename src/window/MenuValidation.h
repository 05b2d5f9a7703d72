#pragma once

#include "platform/CommandResponder.h"

#include <QSet>
#include <QString>

namespace vt {

class ImageLibrary;
class UserDefaults;

// What validation and the command predicates read of a catalog window: its
// sheet, focus and slideshow, the map window that follows it, and the library
// of its catalog (none when the window has no catalog).
struct WindowState {
    bool hasWindow = true;
    bool isKeyWindow = true;
    bool sheetAttached = false;
    bool appModal = false;
    // The keyboard is in a text field or text view of the window.
    bool textEditing = false;
    // That text field has nothing of its own to undo: Undo and Redo are the catalog's.
    bool textLeavesUndo = false;
    // The keyboard is in a tree of the window (a list with disclosure rows).
    bool outlineFocus = false;
    bool slideshowRunning = false;
    bool mapShowing = false;
    bool loupePanelShowing = false;
    bool loupePanelCollapsed = false;
    const ImageLibrary* library = nullptr;

    bool blocking() const { return sheetAttached || appModal; }
};

// Which catalog commands of the main menu are enabled, ticked or retitled for a
// catalog window, and the four predicates the commands and the key handling
// share with it. No state; changes nothing but the item.
namespace MenuValidation {

// The actions a catalog window answers.
const QSet<QString>& windowActions();
// The actions disabled while a slideshow plays in the window.
const QSet<QString>& disabledDuringSlideshow();

// Decides the item: may set its state, title and visibility; answers whether
// it is enabled (also stored in the item).
bool decide(MenuItemState& item, const WindowState& state, const UserDefaults& defaults);

bool canMoveSelection(const WindowState& state, bool toTop);
bool canRateFromKeys(const WindowState& state);
bool canShowView(const WindowState& state);
bool canSwitchView(const WindowState& state, int by);

// The item's check mark of the rating menu: the selected items' ratings are
// exactly this one (an edit first, else the file's, none or negative as 0).
bool ratingTicked(const ImageLibrary& library, int rating);

// The mark that a sort field shown as a list column carries at the right.
inline const QString listColumnMark = QString(QChar(0x25A5));

// The tag of the "Up to 4 details." line of the Tile Details menu.
inline constexpr int upToFourDetailsTag = 74001;

} // namespace MenuValidation
} // namespace vt
