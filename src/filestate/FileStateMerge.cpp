#include "filestate/FileStateMerge.h"

#include "filestate/FileStateWords.h"

namespace vt::FileStateMerge {

std::optional<QString> unavailableReason(bool missing, bool changed, const std::optional<FileNote>& note)
{
    if (missing)
        return FileStateWords::notFound();
    if (changed)
        return FileStateWords::replaced();
    if (note && note->kind == FileNote::Kind::inTrash)
        return FileStateWords::inTrash();
    if (note && note->kind == FileNote::Kind::offline)
        return FileStateWords::driveNotConnected(note->driveName);
    return std::nullopt;
}

} // namespace vt::FileStateMerge
