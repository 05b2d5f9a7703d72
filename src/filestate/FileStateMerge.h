#pragma once

#include "filestate/FileNote.h"

#include <QString>

#include <optional>

namespace vt {

// Merging file-state results into a catalog, and why an item's file cannot be
// used now.
namespace FileStateMerge {

// First match wins: missing, replaced, in the Trash, drive not connected; none
// when the file can be used (also only in the cloud or changed by another app).
std::optional<QString> unavailableReason(bool missing, bool changed, const std::optional<FileNote>& note);

} // namespace FileStateMerge
} // namespace vt
