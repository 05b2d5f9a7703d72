/*
 * Walks a folder tree and delivers its new items in batches, while entries noted as not added and
 * folders that cannot be read go to the skip collector. FolderWalk sets the order and holds the
 * position, ScanAhead has the entries judged ahead, and the loop acts on one verdict per entry.
 * The stack of listings must match the walk's depth, since a verdict is taken from its top by the
 * walk's index. Cancelling is checked at each step, and items found by then are still delivered.
 */
#include "adding/FolderScan.h"

#include "adding/EntryJudge.h"
#include "adding/ScanAhead.h"
#include "adding/SkipCollector.h"
#include "filestate/FileStateCheck.h"
#include "filestate/ListedAttributes.h"
#include "library/FoundCounter.h"
#include "metadata/SystemFiles.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalk.h"
#include "platform/VolumeID.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace vt::FolderScan {

namespace {

// With O_DIRECTORY the open fails when something other than a folder has taken the path, and
// O_CLOEXEC keeps the descriptor out of programs started meanwhile.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

} // namespace

std::optional<EntryValues> valuesOf(const QString& path)
{
    const std::optional<struct statx> info = ListedAttributes::statusAt(AT_FDCWD, QFile::encodeName(path));
    if (!info)
        return std::nullopt;
    return EntryJudge::valuesFrom(
        *info, VolumeID::shared().forDevice(makedev(info->stx_dev_major, info->stx_dev_minor)));
}

void walk(const QString& root, const MediaFormats::Extensions& allowed, SkipCollector* skips,
    FoundCounter* found, const Control& control)
{
    const QString drive = FileStateCheck::volumesRoot(root).value_or(QStringLiteral("/"));
    if (control.listingStarted)
        control.listingStarted(drive);
    // Declared before the walk and the judging, so it is destroyed after both on each way out: the
    // early returns below also report the end of the listing.
    struct Ended {
        const Control& control;
        const QString& drive;
        ~Ended()
        {
            if (control.listingEnded)
                control.listingEnded(drive);
        }
    } ended { control, drive };

    if (SystemFiles::isSystem(MediaFormats::lastPathComponent(root)))
        return;
    const FolderReader& reader = control.reader ? *control.reader : FolderReader::system();
    // One folder descriptor at a time, however deep the folders nest.
    FolderWalk folders(root, reader);
    if (folders.rootError() != 0) {
        if (skips)
            skips->noteScanError(root, folders.rootError());
        if (folders.done())
            return;
    }

    // The entries are judged ahead on a few threads; the walk acts on each
    // verdict in the listing's order.
    ScanAhead ahead(control.helpers ? *control.helpers : ScanAhead::defaultHelpers(),
        [&] { return std::make_unique<EntryJudge>(allowed, reader); });
    // The listing of each folder open on the way to the entry, as the walk has them.
    std::vector<std::unique_ptr<ScanAhead::Folder>> open;
    if (folders.depth() > 0)
        open.push_back(ahead.begin(folders.folder(), folders.folderFd(), folders.sharedNames(), {}));

    Batch batch;
    batch.reserve(kBatchSize);
    Clock::time_point batchStart = control.now();
    bool cancelled = false;

    auto handOver = [&] {
        // Taken before the delivery, so the time spent in deliver and in the pause counts towards
        // the next batch.
        batchStart = control.now();
        control.deliver(std::exchange(batch, {}));
        batch.reserve(kBatchSize);
        switch (control.tier ? control.tier() : WorkTier::Tier::normal) {
        case WorkTier::Tier::normal:
            break;
        case WorkTier::Tier::reduced:
            control.pause(kReducedPause);
            break;
        case WorkTier::Tier::minimal:
            control.pause(kMinimalPause);
            break;
        }
    };

    for (;;) {
        const FolderWalk::Step step = folders.next();
        if (step == FolderWalk::Step::end)
            break;
        if (control.cancelled()) {
            cancelled = true;
            break;
        }
        if (step == FolderWalk::Step::lost) {
            // Moved or gone while the walk was inside it.
            if (skips)
                skips->noteScanError(folders.folder(), ENOENT);
            continue;
        }
        // Drops the listings of folders the walk has left: coming back from depth 3 to 1 leaves
        // one listing, the one the entry's index refers to.
        open.resize(folders.depth());
        ScanAhead::Folder& here = *open.back();
        EntryJudge::Verdict verdict = ahead.take(here, folders.index(), folders.folderFd());
        switch (verdict.act) {
        case EntryJudge::Verdict::Act::pass:
            break;
        case EntryJudge::Verdict::Act::note:
            if (skips)
                skips->note(verdict.path, verdict.decision, false);
            break;
        case EntryJudge::Verdict::Act::enter: {
            ScanAhead::Inside inside;
            // The listing is moved into enter below, so the folder's device, inode and first
            // verdicts are taken out of the verdict before that.
            if (verdict.listed)
                inside = { verdict.listed->device, verdict.listed->inode, std::move(verdict.first) };
            if (const int error = folders.enter(std::move(verdict.listed)); error != 0 && skips)
                skips->noteScanError(verdict.path, error);
            // Only a depth that grew gets a new listing; when the walk did not go in, the stack
            // must stay as it is.
            if (folders.depth() > open.size())
                open.push_back(
                    ahead.begin(folders.folder(), folders.folderFd(), folders.sharedNames(), std::move(inside)));
            break;
        }
        case EntryJudge::Verdict::Act::add:
            if (found)
                found->add(1);
            batch.append(std::move(*verdict.item));
            // The batch's age is looked at only when an item joins, so a batch can wait longer
            // through a run of entries that add nothing.
            if (batch.size() >= kBatchSize || control.now() - batchStart >= kBatchTime)
                handOver();
            break;
        }
    }

    if (!batch.isEmpty())
        control.deliver(std::exchange(batch, {}));
    // The root is opened once more just to learn whether it still answers, and the descriptor is
    // closed at once. A cancelled walk skips this.
    if (!cancelled && skips) {
        // The drive went away during the walk when its root no longer opens.
        const int fd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
        if (fd < 0)
            skips->noteScanError(root, ENXIO);
        else
            ::close(fd);
    }
}

} // namespace vt::FolderScan
