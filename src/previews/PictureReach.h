#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// Whether a picture pass may not reach an item's file now, from what is known
// without touching it: the catalog's file state (missing, replaced, in the
// Trash, on a drive that is not connected) and the drives known not to answer,
// asked once per drive. Made for one turn of a pass, so that a drive's answer
// is never older than the turn. Main thread.
class PictureReach {
public:
    // `driveKnownUnreachable` empty: DriveStatus.
    PictureReach(const ImageLibrary& library, std::function<bool(const QString& path)> driveKnownUnreachable);

    bool knownUnreachable(const ImageAsset& item);

private:
    const ImageLibrary& m_library;
    std::function<bool(const QString& path)> m_driveKnownUnreachable;
    QHash<QString, bool> m_drives; // by drive root
};

} // namespace vt
