#pragma once

#include "details/AudioInfo.h"
#include "details/DetailsSeams.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// Audio tags and video makes, each read once per item after its details: the
// light records of an add leave both out. A start while the same pass runs
// makes it run once more at its end. Reads run off the main thread; results
// are stored on it. A large catalog is looked through for the items to read
// off the main thread too, over a copy of what the look reads. Made and used
// on the main thread; owned by the catalog's DetailsPass, whose seams it reads.
class AudioVideoPasses : public QObject {
    Q_OBJECT
public:
    struct VideoMake {
        std::optional<QString> make;
        std::optional<QString> model;
        std::optional<QString> firmware;
        bool askedExifTool = false;
        bool operator==(const VideoMake&) const = default;
    };
    using AskVideoMake = std::function<std::optional<QString>(const QString& path)>;

    AudioVideoPasses(ImageLibrary& library, const DetailsSeams& seams);

    bool audioInfoRunning = false;
    bool audioInfoAgain = false;
    bool videoMakesRunning = false;
    bool videoMakesAgain = false;
    // A catalog of fewer items than this is looked through on the main thread:
    // the look then starts nothing when there is nothing to read.
    static constexpr qsizetype kLookedOnMainThread = 10000;
    void readPendingAudioInfo();
    void readVideoMakes();
    // How many items the looks for items to read walked on the main thread.
    qsizetype walkedOnMainThread() const { return m_walkedOnMainThread; }
    void applyAudioInfo(const QList<QPair<QUuid, AudioInfo::Tags>>& results);
    // Blocking; off the main thread. The movie's own boxes first, else ExifTool
    // (`askVideoMake` in its place when set).
    static VideoMake videoMake(const QString& path, const AskVideoMake& askVideoMake);
    // Fills what the items lack and marks them read; never overwrites.
    void applyVideoMakes(const QList<QPair<QUuid, VideoMake>>& results);

private:
    using Job = QPair<QUuid, QString>;
    // What a look reads of the library besides its items.
    struct Looking;
    enum class Pass { audio, video };
    Looking lookingNow() const;
    // Finds the items the pass reads, then starts it on them.
    void look(Pass pass);
    void looked(Pass pass, QList<Job> jobs);
    static QList<Job> jobsOf(Pass pass, const QList<ImageAsset>& items, const Looking& looking);
    // The jobs of a chunk the library still wants read: none stopped or unusable since the look.
    QList<Job> stillWanted(const QList<Job>& chunk) const;
    void audioChunk(QList<Job> jobs, qsizetype from);
    void videoChunk(
        QList<Job> jobs, qsizetype from, double lastApply, QList<QPair<QUuid, VideoMake>> pending);

    ImageLibrary& m_library;
    const DetailsSeams& m_seams;
    qsizetype m_walkedOnMainThread = 0;
};

} // namespace vt
