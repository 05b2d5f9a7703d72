/*
 * Reduces an item's two flags and optional note to one state, once as a sort number and once as
 * words; both test in the same order, so number and words describe the same state.
 */
#include "filestate/FileStatus.h"

#include "filestate/FileStateWords.h"

namespace vt::FileStatus {

// The notes fill 2 to 5, between kNotFound and kNone, so a further kind needs kNone moved up.
int noteRank(FileNote::Kind kind)
{
    switch (kind) {
    case FileNote::Kind::inTrash:
        return 2;
    case FileNote::Kind::offline:
        return 3;
    case FileNote::Kind::cloudOnly:
        return 4;
    case FileNote::Kind::changed:
        return 5;
    }
    return kNone;
}

int rank(bool replaced, bool missing, const std::optional<FileNote>& note)
{
    if (replaced)
        return kReplaced;
    if (missing)
        return kNotFound;
    // With both flags false, an offline note gives 3 and no note gives 6, last when ascending.
    return note ? noteRank(note->kind) : kNone;
}

QString shortText(bool replaced, bool missing, const std::optional<FileNote>& note)
{
    if (replaced)
        return FileStateWords::replacedShort();
    if (missing)
        return FileStateWords::notFound();
    if (!note)
        return QString();
    switch (note->kind) {
    case FileNote::Kind::inTrash:
        return FileStateWords::inTrash();
    case FileNote::Kind::offline:
        return FileStateWords::driveNotConnected(note->driveName);
    case FileNote::Kind::cloudOnly:
        return FileStateWords::cloudOnlyShort();
    case FileNote::Kind::changed:
        return FileStateWords::changedByApp();
    }
    return QString();
}

} // namespace vt::FileStatus
