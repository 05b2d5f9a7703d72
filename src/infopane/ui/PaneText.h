#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QWidget;

namespace vt::PaneText {

// The pane's label column width, in pixels.
constexpr int kLabelWidth = 116;

// The small secondary text of labels, notes and hints.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// A value text: primary colour, selectable, digits of equal width; red when flagged.
QLabel* value(const QString& text, bool flagged = false, QWidget* parent = nullptr);
// A row label in the label column.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// A bold line with an icon for a symbol name.
QWidget* symbolLine(
    const QString& symbol, const QString& text, const QColor& colour, QWidget* parent = nullptr);
// The colour of file-status warnings.
QColor fileStatusRed();
QColor secondary();
// The icon drawn for a symbol name.
QIcon symbolIcon(const QString& symbol);
// The application draws dark.
bool dark(const QWidget* widget);

} // namespace vt::PaneText
