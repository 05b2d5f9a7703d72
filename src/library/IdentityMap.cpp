/*
 * Keeps found files in a hash by volume and file number, and confirms a hit by identity before
 * giving its path.
 */
#include "library/IdentityMap.h"

namespace vt {

void IdentityMap::insert(const Entry& entry)
{
    m_entries.insert({ entry.identity.volumeID, entry.identity.fileID }, entry);
}

std::optional<QString> IdentityMap::find(
    const FileIdentity& wanted, const std::optional<FileStamp>& stamp) const
{
    const auto found = m_entries.constFind({ wanted.volumeID, wanted.fileID });
    if (found == m_entries.constEnd())
        return std::nullopt;
    // A stamp missing on either side counts as changed, so it never helps to confirm the file.
    const bool unchanged = stamp && found->stamp && *found->stamp == *stamp;
    if (!wanted.isSameFile(found->identity, unchanged))
        return std::nullopt;
    return found->path;
}

} // namespace vt
