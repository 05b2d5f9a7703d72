#pragma once

class QAbstractButton;
class QDialog;

namespace vt {

// The button of an alert that a termination signal presses, chosen by whoever
// makes the alert: at once for a notice whose other buttons only show more;
// after a few seconds, left to the user meanwhile, for a question that decides
// what happens to data, whose chosen answer loses nothing and writes nothing
// into media files. Main thread.
namespace SignalAnswer {

enum class When { atOnce, afterGrace };

void mark(QAbstractButton& button, When when);

struct Marked {
    QAbstractButton* button = nullptr; // none: the alert has no marked button
    When when = When::atOnce;
};
Marked of(const QDialog& dialog);

} // namespace SignalAnswer
} // namespace vt
