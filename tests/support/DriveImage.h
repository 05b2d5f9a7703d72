#pragma once

#include "support/TestSupport.h"

#include <QString>

namespace vt::test {

// A drive made of image files on one loop device, as a card reader is one
// device for every card put in it. Mounting needs root: `unavailable()` says
// why there is no drive otherwise. Unmounted and let go of when destroyed.
class DriveImage {
public:
    enum class Kind { ext4, vfat };

    // A new image file holding an empty file system with this UUID (ext4, in
    // the standard form) or volume serial (FAT, eight hexadecimal digits);
    // what went wrong, or empty. Needs no root.
    static QString make(const QString& image, Kind kind, const QString& uuid);
    // Why this system cannot mount such a file system; empty when it can.
    static QString cannotMount(Kind kind);

    // The image put on a free loop device.
    explicit DriveImage(const QString& image);
    ~DriveImage();
    DriveImage(const DriveImage&) = delete;
    DriveImage& operator=(const DriveImage&) = delete;

    QString unavailable() const { return m_unavailable; }
    QString device() const { return m_device; }
    QString mountPoint() const { return m_mountPoint; }

    // Each gives what went wrong, or empty.
    QString mount(const QString& mountPoint);
    // Done once no mount namespace holds the file system any more.
    QString unmount();
    // Another image's file system on the same device, which must be
    // unmounted: the next card in the same reader.
    QString replaceWith(const QString& image);
    // Deletes a file of an unmounted ext4 drive, as another computer would.
    QString removeFile(const QString& pathInside);

private:
    QString m_device;
    QString m_mountPoint;
    QString m_unavailable;
};

} // namespace vt::test
