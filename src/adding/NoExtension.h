#pragma once

#include "library/ImageAsset.h"
#include "metadata/MediaFormats.h"

#include <QList>
#include <QStringList>

namespace vt {

// Files that a walk met without an extension are named by their first bytes,
// a few at a time, so that a stop is honoured between chunks.
namespace NoExtension {

inline constexpr qsizetype kChunkSize = 20;

struct ChunkResult {
    QList<ImageAsset> add; // new items, in the order given
    QStringList leftOut; // files of a kind that is switched off
};

// Identifies each file by its first bytes and remembers the type found for it.
// A file on a drive known not to answer is not touched; a file that cannot be
// read, or whose type is unknown, appears in neither list. Any thread.
ChunkResult identifyChunk(const QStringList& paths, const MediaFormats::Extensions& allowed);

} // namespace NoExtension
} // namespace vt
