/*
 * Takes a key press as Select All or else as the action GridKeys::decide picks from the key, the
 * modifiers, the text and whether anything is selected, and hands it to the selection, the library
 * or the view. Commands that may remove items are put off by one turn.
 */
#include "grid/ui/GridKeyboard.h"

#include "grid/GridKeys.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridSelection.h"
#include "library/ImageLibrary.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace vt {

GridKeyboard::GridKeyboard(CollectionGridView& view, ImageLibrary& library, GridSelection& selection,
    std::function<void(bool next)> cycleFocus)
    : m_view(view)
    , m_library(library)
    , m_selection(selection)
    , m_cycleFocus(std::move(cycleFocus))
{
}

bool GridKeyboard::handle(QKeyEvent* event)
{
    using Kind = GridKeys::Action::Kind;
    if (event->matches(QKeySequence::SelectAll)) {
        m_selection.selectAll();
        return true;
    }
    const bool hasSelection = !m_library.selectedIDs.get().isEmpty();
    const GridKeys::Action action
        = GridKeys::decide(event->key(), event->modifiers(), event->text(), hasSelection);
    QPointer<CollectionGridView> view(&m_view);
    switch (action.kind) {
    case Kind::notConsumed:
        return false;
    case Kind::nothing:
        // Taken although nothing happens, so the caller does not pass the key on.
        return true;
    case Kind::tabCycle:
        m_cycleFocus(!action.backward);
        return true;
    case Kind::extend:
        m_selection.extend(action.arrow);
        return true;
    case Kind::rename:
        // A slideshow or any count other than one blocks the rename, yet the key still counts as
        // taken.
        if (!m_view.slideshowOn() && m_library.selectedIDs.get().size() == 1)
            m_view.beginRename(*m_library.selectedIDs.get().begin());
        return true;
    case Kind::moveToTrash:
        // Runs after the key event has been dealt with; the view may be gone by then, hence the
        // QPointer.
        QTimer::singleShot(0, view, [view] {
            if (view)
                view->sendWindowCommand(QStringLiteral("moveToTrash:"));
        });
        return true;
    case Kind::removeFromCatalog:
        if (!hasSelection)
            return true;
        QTimer::singleShot(0, view, [view] {
            if (view && view->removeRequested)
                view->removeRequested();
        });
        return true;
    case Kind::page: {
        const double target = GridGeometry::pageTarget(
            action.page, m_view.scrollOffset(), m_view.viewport()->height(), m_view.layout().contentHeight());
        m_view.verticalScrollBar()->setValue(int(std::lround(target)));
        // Lets the next arrow key bring the current item back into view instead of moving the
        // selection from a place the user no longer sees.
        m_selection.setScrolledAway();
        return true;
    }
    case Kind::move:
        m_selection.move(action.arrow);
        return true;
    case Kind::rating:
        if (hasSelection && !m_view.slideshowOn())
            m_library.setRating(action.digit, m_library.selectedIDs.get());
        return true;
    case Kind::label:
        m_library.setLabel(LabelColors::fromRawValue(action.digit), m_library.selectedIDs.get());
        return true;
    }
    return false;
}

} // namespace vt
