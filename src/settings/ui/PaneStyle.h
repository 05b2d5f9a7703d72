#pragma once

#include <QString>

class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vt::PaneStyle {

// A heading of a pane, in the headline font.
QLabel* headline(const QString& text, QWidget* parent = nullptr);
// An explanation in the smaller font and the secondary colour, wrapped.
QLabel* note(const QString& text, QWidget* parent = nullptr);
// The same on one line, beside a control.
QLabel* sideNote(const QString& text, QWidget* parent = nullptr);
QFrame* divider(QWidget* parent = nullptr);
// A title as a button shows it: "&" is a letter, not a keyboard mnemonic.
QString buttonTitle(QString text);
// A divider with `space` points above and below.
void addDivider(QBoxLayout* layout, int space);

// Lays `pane` out as one column that scrolls, `spacing` between items and 20
// points of padding, and answers the column's layout; the pane ends it with a
// stretch so that its items stay at the top.
QVBoxLayout* scrollingColumn(QWidget* pane, int spacing);

} // namespace vt::PaneStyle
