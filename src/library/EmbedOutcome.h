#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace vt {

// What one embed run did: the files it wrote and those it could not.
struct EmbedOutcome {
    // A file the run did not write: its path and the failure's message (a
    // refusal code, "drive-stopped-responding:" and the drive's name, or a sentence).
    struct Failure {
        QString url;
        QString message;
        bool operator==(const Failure&) const = default;
    };
    int embedded = 0;
    QList<Failure> failures;
};

using EmbedDone = std::function<void(EmbedOutcome)>;

} // namespace vt
