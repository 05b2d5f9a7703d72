#pragma once

#include "window/RefusalNotice.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace vt {

// The catalog window's alerts: a sheet (window-modal) on the window when it has
// no sheet attached, else an application-modal alert; one completion for both.
// An alert takes the keyboard, its default button first. Tests hand in an
// asker that answers for the user (the window that asks holds it).
namespace WindowAlerts {

enum class Style { informational, warning };

struct Alert {
    QPointer<QWidget> window; // none: application-modal
    bool modalOnly = false; // application-modal even with a window
    Style style = Style::informational;
    QString message;
    QString informative;
    QStringList buttons; // in order; empty means one "OK"
    int defaultIndex = 0; // the button Return presses; -1 for none
    int escapeIndex = -1; // the button Escape presses; -1 for none
    QString suppression; // title of a "do not show again" box; empty for none
    bool refusalChoice = false; // carries the do-not-show-again choice with its two scopes
    // Its buttons but the default only show more: a termination signal
    // answers it with the default at once.
    bool onlyInforms = false;
};

struct Answer {
    int index = -1; // the button, in the order given; -1 when closed without one
    bool suppress = false; // the suppression box was ticked
    RefusalNotice::Choice choice;
};

using Answered = std::function<void(const Answer& answer)>;
using Asker = std::function<void(const Alert& alert, Answered answered)>;

// Returns at once; the answer comes later on the main thread. The box shown,
// none when `asker` answers; without one the real alert shows.
QPointer<QMessageBox> ask(const Alert& alert, Answered answered = {}, const Asker& asker = {});

// Gives an alert on screen the texts of `alert` and the buttons it lacks of
// `alert.buttons`, laid out again; its answer keeps the indexes of that list.
void update(QMessageBox* box, const Alert& alert);

// Keeps a do-not-show-again alert away for good: the setting `key` turns true
// when the box was ticked; then `answered` runs.
Answered rememberingSuppression(const QString& key, Answered answered = {});

// Asks application-modally and waits for the answer (questions whose caller
// needs the answer at once).
Answer askModal(const Alert& alert, const Asker& asker = {});

// The sheet the window shows, if any.
bool hasSheet(const QWidget* window);

// The widget of the do-not-show-again choice: a box and, indented under it,
// "Until Vantorelle quits" (on at first) and "Always", greyed while the box is off.
QWidget* makeChoiceView(QWidget* parent = nullptr);
RefusalNotice::Choice choiceOf(const QWidget* view);

} // namespace WindowAlerts
} // namespace vt
