#pragma once

#include "filestate/FileStamp.h"
#include "previews/StampLookups.h"

#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// The rules of failed tries at making an item's picture, kept in the library's
// failed tries, its can't-show set and the items' saved no-picture marks: a
// tile waits a while before it asks again, the third failure (the first for
// audio and 3D models) gives up, and a file that changed since is tried
// afresh. Main thread.
class PictureTries {
public:
    enum class ThumbnailTry { tryNow, waitSeconds, givenUp };
    struct ThumbnailTryState {
        ThumbnailTry kind = ThumbnailTry::tryNow;
        double seconds = 0; // for waitSeconds
        bool operator==(const ThumbnailTryState&) const = default;
    };

    explicit PictureTries(ImageLibrary& library);

    // Whether a tile should ask again for a picture that failed before.
    ThumbnailTryState thumbnailTryState(const ImageAsset& asset);
    // Whether making the item's picture may be tried now.
    bool thumbnailTryAllowed(const ImageAsset& asset);
    // Counts a failed try; the third (the first for audio and 3D models) gives
    // up. `stamp` is the file's stamp when the picture failed, when known.
    void noteThumbnailFailure(const ImageAsset& asset, const std::optional<FileStamp>& stamp = std::nullopt);
    // A picture was stored for the item: its failures are forgotten.
    void noteThumbnailMade(const QUuid& id);
    // The items' files are usable again: failures noted while a file could not
    // be examined (without a stamp) said nothing of the file, and are forgotten.
    void noteFilesBack(const QSet<QUuid>& ids);

private:
    bool seedKnownFailure(const ImageAsset& asset);
    void noteCantShow(const QUuid& id);
    void setSavedNoPicture(const QUuid& id, const std::optional<FileStamp>& stamp);
    void stampsArrived(const StampLookups::Found& found);

    ImageLibrary& m_library;
    StampLookups m_stamps;
};

} // namespace vt
