#pragma once

#include "details/AudioVideoPasses.h"
#include "details/DetailsSeams.h"
#include "details/SidecarReread.h"
#include "library/DetailsReading.h"
#include "metadata/DetailsIO.h"
#include "metadata/DetailsReader.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace vt {

class ImageAsset;
class ImageLibrary;

// What the light records of an add leave out, read in the background: the
// pending details of every item added without them, a group at a time, then
// the audio tags and video makes (AudioVideoPasses), and at the end of an add
// the sidecars that could not be read (SidecarReread). The library hands its
// members of the same names over to this. Made and used on the main thread;
// one per catalog, owned by the catalog's work.
class DetailsPass : public QObject, public DetailsReading {
    Q_OBJECT
public:
    using Seams = DetailsSeams;
    using VideoMake = AudioVideoPasses::VideoMake;
    struct DetailsResult {
        QUuid id;
        std::optional<AssetMetadata> metadata;
        std::optional<LabelColor> label;
    };
    struct SidecarProblems {
        int unreadable = 0;
        int damaged = 0;
        bool operator==(const SidecarProblems&) const = default;
    };

    explicit DetailsPass(ImageLibrary& library);
    ~DetailsPass() override;

    // What the passes touch outside the library; tests put their own in.
    Seams seams;

    // Reads the details of every item added without them, a group at a time,
    // then starts the audio, video-make and sharpening passes. Returns at once;
    // does nothing while a pass runs or once the catalog is closed. The pass
    // waits while the catalog's pictures are made and while files are being
    // written; its progress is the library's `detailsProgress`.
    void readPendingDetails() override;
    // Cancels the pass: nothing more of it is stored.
    void stopDetails() override;
    // A pending-details pass has been started and not stopped or ended.
    bool detailsPassActive() const override { return bool(m_pass); }
    // The read count at which the last running line was composed.
    int detailsLogged = 0;
    // Reads one file for the pass; any thread. A drive known not to answer
    // (`driveKnownUnreachable`, else DriveStatus), or a read that gives only
    // file facts (but for documents no reader knows), gives no metadata.
    static DetailsRead readOne(
        const QString& path, const std::function<bool(const QString&)>& driveKnownUnreachable);
    // Stores one group's results into the items still pending; one write of
    // the items. Counts the stored records with an unreadable or damaged sidecar.
    SidecarProblems applyDetails(const QList<DetailsResult>& results);
    // The diagnostic lines of the pass.
    static QString detailsIOWords(const DetailsIO::Totals::Snapshot& since);
    static QString detailsRunningLine(
        int read, double seconds, long long exifToolReads, double exifToolSeconds);
    static QString detailsDoneLine(int read, double seconds, long long exifToolReads, double exifToolSeconds);

    // The audio-tag and video-make passes, and the sidecars read again.
    AudioVideoPasses& audioVideo() { return m_audioVideo; }
    SidecarReread& sidecars() { return m_sidecars; }
    void readPendingAudioInfo() override { m_audioVideo.readPendingAudioInfo(); }
    void readVideoMakes() override { m_audioVideo.readVideoMakes(); }
    void rereadUnreadableSidecars(std::function<void(int stored)> done) override
    {
        m_sidecars.rereadUnreadableSidecars(std::move(done));
    }

    using Job = DetailsReader<DetailsRead>::Job;
    // The group to read next and the one after it.
    struct Pick {
        std::vector<Job> group;
        std::vector<Job> lookahead;
    };

private:
    struct Run;
    // What eligibility reads of the library at one moment, for a look off the main thread.
    struct Eligibility;
    // The revisions of the library's values eligibility reads but for the stopped items.
    struct Moment {
        quint64 items = 0;
        quint64 missing = 0;
        quint64 changed = 0;
        quint64 notes = 0;
        bool operator==(const Moment&) const = default;
    };
    Eligibility eligibilityNow() const;
    Moment momentNow() const;
    void begin(const std::shared_ptr<Run>& pass);
    void look(const std::shared_ptr<Run>& pass);
    void looked(const std::shared_ptr<Run>& pass, int count, const Moment& seen, Pick pick);
    void cycle(const std::shared_ptr<Run>& pass);
    void group(const std::shared_ptr<Run>& pass);
    void normalEnd(const std::shared_ptr<Run>& pass);
    void cancelledEnd(const std::shared_ptr<Run>& pass);
    bool eligible(const ImageAsset& asset, const QSet<QUuid>& queued) const;

    ImageLibrary& m_library;
    AudioVideoPasses m_audioVideo;
    SidecarReread m_sidecars;
    // The running pass; dropped when it is stopped or ends.
    std::shared_ptr<Run> m_pass;
};

} // namespace vt
