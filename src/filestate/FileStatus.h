#pragma once

#include "filestate/FileNote.h"

#include <QString>

#include <optional>

namespace vt {

// The file status of one item as the list shows and sorts it: the first state
// that applies wins, a different file at the location before a missing file,
// and both before any note.
namespace FileStatus {

// Sort ranks, smaller first when ascending.
inline constexpr int kReplaced = 0;
inline constexpr int kNotFound = 1;
inline constexpr int kNone = 6;

int noteRank(FileNote::Kind kind);
int rank(bool replaced, bool missing, const std::optional<FileNote>& note);
// The short words of the state; empty when there is nothing to report.
QString shortText(bool replaced, bool missing, const std::optional<FileNote>& note);

} // namespace FileStatus
} // namespace vt
