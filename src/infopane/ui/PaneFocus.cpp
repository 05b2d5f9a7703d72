/*
 * Moves the keyboard focus between the info pane's fields, the other tab stops and the item views,
 * and decides when a loss of focus ends an entry. Widgets are recognised by dynamic properties,
 * object name or class name, so this code needs none of their headers. Leaving a field searches
 * the window's widget tree for an item view, while stepping by field or by section walks Qt's
 * focus chain with one shared test for what counts as a stop. A counter of open rebuild scopes
 * keeps focus changes caused by rebuilding from ending an entry.
 */
#include "infopane/ui/PaneFocus.h"

#include "infopane/InfoField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

namespace vt {
namespace {

// A depth rather than a flag, so an inner scope that closes does not end the outer one. It has no
// locking and belongs to the GUI thread.
int& rebuildDepth()
{
    static int depth = 0;
    return depth;
}

// A view hidden behind another (the grid while the list shows) cannot take the
// focus, so only shown views count.
QWidget* findItemView(QWidget* root, int rank)
{
    if (PaneFocus::itemViewRank(root) == rank && root->isVisibleTo(root->window()))
        return root;
    for (QObject* child : root->children()) {
        // Child windows such as dialogs are skipped with all they contain, so the focus stays
        // within this window.
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
            if (QWidget* found = findItemView(widget, rank))
                return found;
        }
    }
    return nullptr;
}

bool isPaneField(const QWidget* widget)
{
    return widget && widget->property("vtPaneField").toBool();
}

bool insidePane(const QWidget* widget)
{
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up->objectName() == QLatin1String("infoPane"))
            return true;
    }
    return false;
}

// Within the pane only its editable fields are stops; elsewhere any widget that takes Tab.
bool isStop(QWidget* widget, QWidget* window)
{
    // A widget with a focus proxy is passed over because Qt hands its focus on to the proxy.
    if (!widget || widget->window() != window || !widget->isEnabled() || !widget->isVisibleTo(window)
        || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
        return false;
    return isPaneField(widget) || !insidePane(widget);
}

// The section of a stop: a pane field's label names it; any other stop counts
// as the description's.
QString sectionOf(const QWidget* widget)
{
    if (widget && widget->property("vtPaneField").toBool()) {
        const QString name = widget->property("fieldName").toString();
        // For example, a fieldName of "City:2" is looked up as "City", and a group called "Place
        // #1" is then cut to "Place", so numbered groups with the same name form one section.
        const QString label = name.section(QLatin1Char(':'), 0, 0);
        const QString group = InfoPaneModel::groupOfField().value(label);
        if (!group.isEmpty())
            return group.section(QStringLiteral(" #"), 0, 0);
    }
    return QStringLiteral("Description");
}

} // namespace

QWidget* infoPaneReturnFocusToGrid(QWidget* from)
{
    if (!from)
        return nullptr;
    QWidget* window = from->window();
    if (!window || window == from)
        return nullptr;
    // Each rank searches the whole window before the next is tried, so a shown grid wins over a
    // list that comes earlier in the tree.
    for (int rank = 0; rank < 3; ++rank) {
        if (QWidget* view = findItemView(window, rank)) {
            view->setFocus(Qt::OtherFocusReason);
            return view;
        }
    }
    // With no view to go to, the field still has to lose the focus; the null result only says that
    // no view took it.
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    return nullptr;
}

// Returns true only when a pane field held the focus and was made to give it up. Nothing is stored
// here; the loss of focus is the only signal the field gets.
bool infoPaneCommitTyping(QWidget* window)
{
    if (!window)
        return false;
    QWidget* focused = window->focusWidget();
    if (!focused || focused->window() != window->window() || !isPaneField(focused))
        return false;
    if (!infoPaneReturnFocusToGrid(focused))
        focused->clearFocus();
    return true;
}

namespace PaneFocus {

// A lower rank is preferred, and -1 means no item view. The class name test also matches
// subclasses.
int itemViewRank(const QWidget* widget)
{
    if (!widget)
        return -1;
    const QString role = widget->property("vtItemView").toString();
    if (role == QLatin1String("grid") || widget->inherits("vt::CollectionGridView"))
        return 0;
    if (role == QLatin1String("list") || widget->inherits("vt::KeyTableView"))
        return 1;
    if (role == QLatin1String("media") || widget->inherits("vt::FocusedImageView"))
        return 2;
    return -1;
}

RebuildScope::RebuildScope()
{
    ++rebuildDepth();
}

RebuildScope::~RebuildScope()
{
    --rebuildDepth();
}

bool rebuilding()
{
    return rebuildDepth() > 0;
}

// Switching to another window or opening a popup, such as a context menu, leaves the entry open,
// because the user is expected to come back to it.
bool endsEntry(const QFocusEvent* event)
{
    if (rebuilding())
        return false;
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// Looks at ancestors only; the property set on the widget itself does not count.
bool inWindowOrder(const QWidget* widget)
{
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (up->property(kWindowOrder).toBool())
            return true;
    return false;
}

void move(QWidget* from, bool backward)
{
    if (!from)
        return;
    QWidget* window = from->window();
    QWidget* next = from;
    for (;;) {
        next = backward ? next->previousInFocusChain() : next->nextInFocusChain();
        // The focus chain is a ring, so coming back to the start means there is no other stop, and
        // the focus stays put.
        if (!next || next == from)
            return;
        if (isStop(next, window)) {
            next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

void moveSection(QWidget* from, bool backward)
{
    if (!from)
        return;
    QWidget* window = from->window();
    const QString here = sectionOf(from);
    QList<QWidget*> stops;
    // Stops are gathered in forward order from the one after the start, so the nearest ones going
    // backward are at the end of the list.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (isStop(w, window))
            stops.append(w);
    }
    if (stops.isEmpty())
        return;
    QWidget* target = nullptr;
    if (!backward) {
        for (QWidget* stop : stops) {
            if (sectionOf(stop) != here) {
                target = stop;
                break;
            }
        }
    } else {
        // Back to the nearest other section, then to its first stop.
        qsizetype at = stops.size() - 1;
        // With the start in A and stops A, B, B, C, C, A, the index goes from 5 to 4, the last C,
        // and then to 3, the first C, which gets the focus. If every stop is in A it reaches -1
        // and nothing moves.
        while (at >= 0 && sectionOf(stops[at]) == here)
            --at;
        if (at >= 0) {
            const QString section = sectionOf(stops[at]);
            while (at > 0 && sectionOf(stops[at - 1]) == section)
                --at;
            target = stops[at];
        }
    }
    if (target)
        target->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

} // namespace PaneFocus
} // namespace vt
