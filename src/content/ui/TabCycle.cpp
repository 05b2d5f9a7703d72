/*
 * Works out the keyboard focus order of a window by walking its widget tree and moves the focus
 * along it. stops() sorts what the walk collects into search fields, one item view and the fields
 * in reading order. move() chains these in that order and steps by one, while moveSection() groups
 * the fields by section and goes to the first field of the target group. Both end in focus(),
 * which treats the item view and the fields differently. No state is kept between calls, so
 * widgets shown, hidden or replaced in the meantime need no bookkeeping.
 */
#include "content/ui/TabCycle.h"

#include "content/TabOrder.h"
#include "content/ui/ContentView.h"
#include "content/ui/NamedTextField.h"
#include "library/ImageLibrary.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace vt::TabCycle {

namespace {

QString kindOf(QWidget* widget)
{
    return widget->property("vtTabStop").toString();
}

bool editable(QWidget* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return !rich->isReadOnly();
    return true;
}

// The info pane marks its text fields "vtPaneField" and names them "fieldName".
bool isPaneField(QWidget* widget)
{
    return widget->property("vtPaneField").toBool();
}

// Being editable is checked first, so a read-only text widget is no stop even when it is marked as
// a field. Widgets that are not text inputs count as editable.
bool isFieldStop(QWidget* widget)
{
    if (!editable(widget))
        return false;
    return kindOf(widget) == QLatin1String("field") || qobject_cast<NamedTextField*>(widget)
        || isPaneField(widget);
}

// Descends depth first and goes no deeper at a widget it recognises, so the inner widgets of a
// stop never become stops of their own. A hidden widget cuts off its whole subtree.
void walk(QWidget* widget, Stops& found, QList<QWidget*>& fields)
{
    if (widget->isHidden())
        return;
    const QString kind = kindOf(widget);
    if (kind == QLatin1String("find")) {
        found.find.append(widget);
        return;
    }
    if (kind == QLatin1String("item")) {
        // The first view met in child order wins; a further one is passed over with its contents.
        if (!found.item)
            found.item = widget;
        return;
    }
    if (isFieldStop(widget)) {
        fields.append(widget);
        return;
    }
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
            walk(childWidget, found, fields);
}

QWidget* focusedView(QWidget* from)
{
    return from;
}

QWidget* windowOf(QWidget* from)
{
    if (from)
        return from->window();
    return QApplication::activeWindow();
}

struct ScrollMark {
    QPointer<QScrollBar> bar;
    int value = 0;
};

// Records both scroll bars of every scroll area around the target, from the inside out, so that
// putBack() can undo scrolling set off by the focus change.
QList<ScrollMark> scrollMarks(QWidget* target)
{
    QList<ScrollMark> marks;
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            for (QScrollBar* bar : { area->horizontalScrollBar(), area->verticalScrollBar() })
                marks.append({ bar, bar->value() });
    return marks;
}

void putBack(const QList<ScrollMark>& marks)
{
    for (const ScrollMark& mark : marks)
        if (mark.bar && mark.bar->value() != mark.value)
            mark.bar->setValue(mark.value);
}

void focus(QWidget* target, QWidget* window, bool isItemView)
{
    const QList<ScrollMark> marks = scrollMarks(target);
    target->setFocus(Qt::TabFocusReason);
    if (isItemView) {
        auto* content = window->findChild<ContentView*>();
        if (!content)
            return;
        ImageLibrary& library = content->library();
        // Arriving with nothing selected lands the selection on the first displayed item; an
        // existing selection is left alone.
        if (library.selectedIDs->isEmpty() && !library.cachedDisplayedAssets().isEmpty())
            library.landSelection(library.cachedDisplayedAssets().first().id());
        return;
    }
    putBack(marks);
    // The second call runs once control is back in the event loop and undoes scrolling that was
    // only queued during the focus change. The marks are copied into the closure, and their
    // QPointers turn null if a bar is destroyed before then.
    QTimer::singleShot(0, [marks] { putBack(marks); });
}

} // namespace

QString fieldNameOf(QWidget* field)
{
    if (auto* named = qobject_cast<NamedTextField*>(field))
        return named->fieldName;
    const QVariant name = field->property("vtFieldName");
    if (name.isValid())
        return name.toString();
    if (isPaneField(field) && !field->property("fieldName").toString().isEmpty())
        return field->property("fieldName").toString();
    return QStringLiteral("Description");
}

Stops stops(QWidget* window)
{
    Stops found;
    QList<QWidget*> fields;
    if (window)
        walk(window, found, fields);
    QList<QPointF> points;
    // Fields can sit in different parents, so their corners are mapped to window coordinates to be
    // comparable. readingOrder() answers with indexes into this list, which must stay parallel to
    // fields.
    for (QWidget* field : fields)
        points.append(QPointF(field->mapTo(window, QPoint(0, 0))));
    for (int index : TabOrder::readingOrder(points))
        found.fields.append(fields[index]);
    return found;
}

void move(QWidget* from, bool backward)
{
    QWidget* window = windowOf(from);
    if (!window)
        return;
    const Stops found = stops(window);
    QList<QWidget*> all = found.find;
    if (found.item)
        all.append(found.item);
    all += found.fields;
    if (all.isEmpty())
        return;
    QWidget* current = focusedView(from);
    // The focus may be on a widget inside a stop, so an ancestor counts as a match too. Without a
    // match, -1 goes to step() as "no current stop".
    int index = -1;
    if (current)
        for (int i = 0; i < all.size(); ++i)
            if (all[i] == current || all[i]->isAncestorOf(current)) {
                index = i;
                break;
            }
    QWidget* target = all[TabOrder::step(index, all.size(), backward)];
    focus(target, window, target == found.item);
}

void moveSection(QWidget* from, bool backward)
{
    QWidget* window = windowOf(from);
    if (!window)
        return;
    const Stops found = stops(window);
    if (found.fields.isEmpty())
        return;
    QList<QString> keys;
    for (QWidget* field : found.fields)
        keys.append(TabOrder::sectionKey(fieldNameOf(field)));
    const QList<QList<int>> sections = TabOrder::sections(keys);
    int current = -1;
    for (int s = 0; s < sections.size() && current < 0; ++s)
        for (int index : sections[s])
            if (found.fields[index] == from)
                current = s;
    const int target = TabOrder::step(current, sections.size(), backward);
    focus(found.fields[sections[target].first()], window, false);
}

void returnToItemView(QWidget* window)
{
    if (!window)
        return;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    // A hidden widget cannot take the focus here, so a hidden view is passed over.
    for (QWidget* widget : all)
        if (kindOf(widget) == QLatin1String("item") && widget->isVisibleTo(window)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
}

} // namespace vt::TabCycle
