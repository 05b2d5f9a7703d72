#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace vt {

// The one road by which the catalog document's alerts and questions reach the
// user: a sheet (window-modal) on the catalog's window, or an application-modal
// alert when there is no window. Tests hand in an asker that answers for the
// user.
namespace CatalogAlerts {

enum class Style { informational, warning, critical };

struct Alert {
    QWidget* window = nullptr; // the sheet's window; none for an application-modal alert
    Style style = Style::warning;
    QString message;
    QString informative;
    // Buttons in order, the first the default; empty means a single "OK".
    QStringList buttons;
    // The button that Escape presses; -1 for none.
    int escapeIndex = -1;
};

// Called once with the index of the button chosen (-1: none).
using Answered = std::function<void(int index)>;
using Asker = std::function<void(const Alert& alert, Answered answered)>;

// Asks through `asker`, or shows the real alert without one, returning at
// once; the answer comes later on the main thread (or at once from a test
// asker). An alert closed without a button answers the Escape button, else -1.
void ask(const Alert& alert, Answered answered = {}, const Asker& asker = {});

// The message box for an alert, not yet shown; each button carries its index
// in the property "vtIndex".
QMessageBox* make(const Alert& alert);

} // namespace CatalogAlerts
} // namespace vt
