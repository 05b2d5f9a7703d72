#pragma once

#include <QString>

namespace vt {

// Counts of long work that the status bar shows.
struct WorkCount {
    int done = 0;
    int total = 0;
    bool operator==(const WorkCount&) const = default;
};

struct EmbedProgress {
    int done = 0;
    int total = 0;
    bool operator==(const EmbedProgress&) const = default;
};

struct FinishedCount {
    int done = 0;
    int total = 0;
    bool rebuilt = false; // a rebuild, not embedding
    bool operator==(const FinishedCount&) const = default;
    // "12/15 embedded", counts in the user's number format.
    QString text() const;
};

struct DropProgress {
    bool moving = false; // a move, not a copy
    int done = 0;
    int total = 0;
    bool operator==(const DropProgress&) const = default;
};

// The phase of a running add.
enum class AddStage { none, finding, previews, details };

} // namespace vt
