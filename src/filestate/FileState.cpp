/*
 * Compares two verdicts by kind, and by payload only for the kinds that carry one, so a stray
 * payload on any other kind is ignored.
 */
#include "filestate/FileState.h"

namespace vt {

bool FileState::hasPayload() const
{
    return kind == Kind::moved || kind == Kind::rebased || kind == Kind::inTrash || kind == Kind::offline;
}

bool FileState::operator==(const FileState& other) const
{
    if (kind != other.kind)
        return false;
    if (!hasPayload())
        return true;
    return payload == other.payload
        || payload.normalized(QString::NormalizationForm_D)
        == other.payload.normalized(QString::NormalizationForm_D);
}

} // namespace vt
