#pragma once

#include "filestate/FileStamp.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// The change stamps of the items' files as last looked up, for the rules of
// failed picture tries. Lookups run a batch at a time off the main thread;
// each batch's stamps are handed to `arrived` on the main thread once they
// are known. Main thread.
class StampLookups : public QObject {
    Q_OBJECT
public:
    // Per item: its file's stamp, none when the file could not be examined.
    using Found = QHash<QUuid, std::optional<FileStamp>>;

    StampLookups(ImageLibrary& library, std::function<void(const Found& found)> arrived);

    // The file's stamp as last looked up: none when not known yet; a known
    // none when the file could not be examined. Asks for a fresh lookup when
    // unknown or older than 3 s.
    std::optional<std::optional<FileStamp>> stampNow(const ImageAsset& asset);

    // The file's change stamp without following a symbolic link; none when the
    // file cannot be examined. Any thread.
    static std::optional<FileStamp> stampOf(const QString& path);
    // A file changed when its size differs or its time moved forward by more
    // than a second.
    static bool stampsDiffer(const FileStamp& recorded, const FileStamp& now);

private:
    void askStamp(const QUuid& id, const QString& path);
    void lookUpStamps();

    struct KnownStamp {
        std::optional<FileStamp> stamp;
        QDateTime at;
    };
    ImageLibrary& m_library;
    std::function<void(const Found& found)> m_arrived;
    QHash<QUuid, KnownStamp> m_knownStamps;
    QHash<QUuid, QString> m_stampAsks;
    bool m_stampLookupRunning = false;
};

} // namespace vt
