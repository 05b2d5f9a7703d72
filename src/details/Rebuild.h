#pragma once

#include "library/AssetMetadata.h"
#include "library/LabelColor.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// Rebuilding items from their files: each chosen item is read again off the
// main thread and replaced by what its file gives now, taken in every batch
// interval and at the end; its run counts among the library's `rebuildRuns`
// and `rebuildProgress`. Also makes files' current change stamps their items'
// known stamps. Made and used on the main thread; one per catalog, owned by the
// catalog's work.
class Rebuild : public QObject {
    Q_OBJECT
public:
    struct Target {
        QUuid id;
        QString url;
    };
    struct Failure {
        QString url;
        QString message;
        bool operator==(const Failure&) const = default;
    };
    struct Result {
        int rebuilt = 0;
        QList<Failure> failures;
    };
    using Done = std::function<void(Result)>;
    // What one file gave when read again; no metadata when nothing readable.
    struct Reread {
        QUuid id;
        QString url;
        std::optional<AssetMetadata> metadata;
        std::optional<LabelColor> label;
        std::optional<FileIdentity> identity;
    };
    using Read = std::function<Reread(
        const Target& target, const std::optional<AssetMetadata>& previous, bool allowCloudDownload)>;
    // How files are read again and how often results are taken in; tests put
    // their own here. `read` runs off the main thread and gets the item's record
    // as it was when asked; `allowCloudDownload` is false for reading changes.
    struct Seams {
        Read read;
        int batchMilliseconds = 500;
        int pauseMilliseconds = 100;
    };

    explicit Rebuild(ImageLibrary& library);
    ~Rebuild() override;

    Seams seams;
    // How many items a stopped rebuild left unread, and which items the last
    // rebuild rebuilt; the rebuild's results read both.
    int lastRebuildLeftOver = 0;
    QSet<QUuid> lastRebuiltIDs;

    // Re-reads the chosen items from their files, leaving out (as failures)
    // those that cannot be written now or are being written; beeps when nothing
    // is left. `done` runs on the main thread, at once when nothing is left,
    // and never when this goes first.
    void rebuildItems(const QList<QUuid>& ids, Done done);
    // Re-reads the items in place and takes in what was read every
    // `batchMilliseconds` and at the end; with `keepPicture` the old picture
    // shows until the new one is made. A stopped run keeps what it read.
    void rebuildInPlace(const QList<Target>& targets, bool keepPicture, Done done);
    // The current change stamps of these items' files become their known
    // stamps, read off the main thread, so that the next check does not take
    // the application's own work for another program's; items on drives known
    // not to answer are left alone.
    void adoptStamps(const QSet<QUuid>& ids);
    // The (id, path) pairs of the items on drives that answer; none when there
    // is nothing to do. Forgets the items' same-photo answers; when it gives
    // pairs, the whole set is marked as being stamped until the finish.
    std::optional<QList<Target>> beginAdoptingStamps(const QSet<QUuid>& ids);
    // Reads the stamps off the main thread and stores them, one assignment of
    // the items; an item whose path changed meanwhile keeps its stamp, one
    // whose file is gone has none. Then the set is no longer being stamped.
    void finishAdoptingStamps(const QSet<QUuid>& ids, const QList<Target>& targets);

    // The reading of an item's file that a rebuild and reading changes use; any thread.
    static Reread readFromFile(
        const Target& target, const std::optional<AssetMetadata>& previous, bool allowCloudDownload);
    // `seams.read`, else readFromFile.
    Read reader() const;

private:
    struct Run;
    void poll(const std::shared_ptr<Run>& state);
    void pollLater(const std::shared_ptr<Run>& state);
    void end(const std::shared_ptr<Run>& state);
    void apply(const QList<Reread>& batch, Run& state);
    void refreshProgress();
    void sharpenWhenPicturesMade();

    ImageLibrary& m_library;
};

} // namespace vt
