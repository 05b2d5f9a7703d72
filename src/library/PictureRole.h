#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vt {

// What the library hands over to the catalog's pictures: the picture passes,
// sharpening, and the cached pictures of a file that changed. Served by the
// pictures of the catalog the library belongs to, which is set where the
// catalog's work is wired; without one the library's hand-overs do nothing.
// Main thread.
class PictureRole {
public:
    virtual ~PictureRole() = default;

    virtual void warmNewlyAdded(const QSet<QUuid>& ids) = 0;
    virtual void warmAllThumbnails() = 0;
    virtual void stopPicturePasses() = 0;
    virtual void sharpenPreviews() = 0;
    virtual void stopSharpening(const QString& why) = 0;
    virtual int evictThumbnails(const QString& path, bool keepStandIn) = 0;
    // The pictures cached for a file, at every side, also under its new path.
    virtual void carryThumbnails(const QString& from, const QString& to) = 0;
    virtual void rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW) = 0;
    // Where the pictures of an add's first pass came from: the tally is
    // emptied when an add begins, and its diagnostic lines are taken, leaving
    // it empty, when the add's previews phase ends.
    virtual void clearFirstPassTally() = 0;
    virtual QStringList takeFirstPassLines() = 0;
};

} // namespace vt
