#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The questions and reports of the file operations, asked modally; the
// application answers with its alerts (fileops/ui), tests with their own.
// Main thread.
class FilePrompts {
public:
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons; // in order; the first is the default
        int escapeIndex = -1; // the button Escape presses; -1 for none
        QString suppression; // title of a "do not show again" box; empty for none
        bool warning = false;
    };
    struct Answer {
        int index = -1; // the chosen button; -1 when closed without one
        bool suppress = false;
    };

    virtual ~FilePrompts() = default;
    virtual Answer ask(const Alert& alert) = 0;
};

} // namespace vt
