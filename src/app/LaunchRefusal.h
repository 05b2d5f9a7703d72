#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vt {

// What a launch that cannot open says, on standard error and, where there is
// a display to show it on, in a window: a launch from the desktop has no
// terminal, and a silent one looks as if nothing happened.
namespace LaunchRefusal {

struct Words {
    QString message;
    QString informative;
    // One line for standard error.
    QString line() const;
};

// The running copy did not answer within the patience.
Words notAnswering();
// The launch could not start at all, for this reason.
Words didNotStart(const QString& problem);

// Whether a window can be shown with this environment: a display of the
// desktop's, or a platform named for Qt that someone can see.
bool canShowWindow(const QProcessEnvironment& environment);

} // namespace LaunchRefusal
} // namespace vt
