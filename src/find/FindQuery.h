#pragma once

#include "find/FindNode.h"
#include "find/FindTokenizer.h"

#include <QString>

#include <optional>

namespace vt::FindQuery {

// A query read into its tree, with the hint to show when part of it was read
// as plain text.
struct Parsed {
    Node node;
    std::optional<QString> hint;
};

// Reads the find bar's text: words ANDed, OR or a comma, a leading minus,
// brackets, phrases, field terms and GPS positions typed as several words.
// Never fails: what cannot be read is searched as plain words, with a hint.
// Pure; the find reads it on a run's worker.
Parsed parse(const QString& text, bool matchCase);

// The plain-text reading: one folded word per piece between white space.
Node literal(const QString& text, bool matchCase);

} // namespace vt::FindQuery
