/*
 * Answers from recorded state first: the catalog's notes and ID sets, then whether the item has a
 * drive root at all. Only then is the drive check called, and its answer is kept per root for the
 * life of the object.
 */
#include "previews/PictureReach.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"

namespace vt {

PictureReach::PictureReach(
    const ImageLibrary& library, std::function<bool(const QString& path)> driveKnownUnreachable)
    : m_library(library)
    , m_driveKnownUnreachable(std::move(driveKnownUnreachable))
{
    if (!m_driveKnownUnreachable)
        m_driveKnownUnreachable
            = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
}

bool PictureReach::knownUnreachable(const ImageAsset& item)
{
    const QUuid& id = item.id();
    const auto& notes = m_library.fileNotes.get();
    const auto note = notes.constFind(id);
    if (FileStateMerge::unusable(m_library.missingIDs->contains(id), m_library.changedIDs->contains(id),
            note == notes.constEnd() ? nullptr : &*note))
        return true;
    // Files on the start-up disk have no drive root; it always answers.
    const std::optional<QString>& root = item.volumeRoot();
    if (!root)
        return false;
    // The first item of a drive to get this far answers for the later ones; false is remembered as
    // well as true.
    auto known = m_drives.constFind(*root);
    if (known == m_drives.constEnd())
        known = m_drives.insert(*root, m_driveKnownUnreachable(item.path()));
    return *known;
}

} // namespace vt
