#pragma once

#include "library/MovedFile.h"

namespace vt {

// What a move record keeps of the moved file, and the test of whether a file
// on disk is still that file. Blocking; any thread.
namespace MovedFileFacts {

// The record for a file now at `destination`: its identity, size and
// modification time read there (each absent when unreadable).
MovedFile record(const QUuid& id, const QString& original, const QString& destination);

// The file at `path` is the recorded one: by identity when the record has one
// (its origin, or without one the exact size and modification time, telling it
// from a new file given the freed number), else by exact size and modification
// time when it has both.
bool isSameFile(const MovedFile& record, const QString& path);

} // namespace MovedFileFacts
} // namespace vt
