#pragma once

#include <QString>

namespace vt {

// What the status bar says the picture maker is doing.
enum class PreviewKind { loading, enlarging, creating };

// Where a picture came from.
struct PreviewSource {
    enum class Outcome { notTried, used, enlarged, refused, noneStored };
    PreviewKind kind = PreviewKind::creating;
    Outcome outcome = Outcome::notTried;
    QString detail;
    bool operator==(const PreviewSource&) const = default;
};

} // namespace vt
