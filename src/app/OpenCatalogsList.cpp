/*
 * Keeps the list of open catalogs in the settings and reopens it at the next launch.
 * captureAtLaunch reads the list and splits what can be opened into local catalogs and those on
 * shares; mayRestore holds restored windows to that decision, reopenMissing opens what is still
 * absent, and reopenFinished then reports failures and starts the share loops. During the run,
 * document and quit events change state.model, and writeIf stores it only after a change. Paths
 * are compared as text, so they must pass through standardPath first.
 */
#include "app/OpenCatalogsList.h"

#include "app/ShareReopen.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "platform/Bookmark.h"
#include "platform/Document.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>

#include <memory>

namespace vt {

namespace {

constexpr std::chrono::milliseconds kSummaryRetry { 1500 };

// The catalog path of a document with a file.
std::optional<QString> documentPath(const Document& document)
{
    if (!document.fileURL())
        return std::nullopt;
    return OpenCatalogsList::standardPath(*document.fileURL());
}

} // namespace

OpenCatalogsList::Hooks OpenCatalogsList::Hooks::defaultHooks()
{
    Hooks h;
    h.openDocumentPaths = [] {
        QStringList paths;
        for (const Catalog* catalog : Catalog::openCatalogs())
            if (catalog->fileURL())
                paths.append(standardPath(*catalog->fileURL()));
        return paths;
    };
    h.openCatalogCount = [] { return int(Catalog::openCatalogs().size()); };
    h.shiftHeld = [] {
        // Only a graphical application can ask the window system.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        // Asks for the keys held at this moment; keyboardModifiers would only reflect events
        // already received, and early in a launch there may be none.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    h.mountTable = [] { return MountTable::current(); };
    h.fileExists = [](const QString& path) { return QFileInfo::exists(path); };
    h.knownUnreachable = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
    h.makeBookmark = [](const QString& path) { return Bookmark::make(path); };
    h.resolveBookmark = [](const QByteArray& bookmark) -> std::optional<QString> {
        if (const auto resolved = Bookmark::resolve(bookmark))
            return resolved->path; // a stale bookmark is renewed by the next write
        return std::nullopt;
    };
    h.after = [](std::chrono::milliseconds delay, std::function<void()> work) {
        if (delay.count() <= 0)
            MainDelivery::post(std::move(work));
        else
            MainDelivery::after(delay, nullptr, std::move(work));
    };
    h.shareReopen = ShareReopen::systemSeams();
    return h;
}

OpenCatalogsList::OpenCatalogsList() = default;

UserDefaults& OpenCatalogsList::defaults() const
{
    return hooks.defaults ? *hooks.defaults : UserDefaults::shared();
}

QStringList OpenCatalogsList::openDocumentPaths() const
{
    return hooks.openDocumentPaths ? hooks.openDocumentPaths() : QStringList {};
}

namespace {

// The names of the mounted drives.
QSet<QString> mountedVolumeNames(const MountTable& table)
{
    QSet<QString> names;
    for (const MountTable::Entry& entry : table.entries()) {
        const QString point = PathText::canonical(entry.mountPoint);
        // A mount point counts only when volumesRoot answers that same path. Its name is the text
        // after the last slash, so /media/u/Photos would give Photos.
        if (FileStateCheck::volumesRoot(point, table) == point)
            names.insert(point.section(QLatin1Char('/'), -1));
    }
    return names;
}

} // namespace

void OpenCatalogsList::writeIf(bool changed)
{
    if (changed)
        write();
}

void OpenCatalogsList::later(std::chrono::milliseconds delay, std::function<void()> work)
{
    QPointer<OpenCatalogsList> self(this);
    // The pointer is checked when the work runs, not when it is queued, so the work may capture a
    // plain this.
    hooks.after(delay, [self, work = std::move(work)] {
        if (self)
            work();
    });
}

QString OpenCatalogsList::standardPath(const QString& path)
{
    return PathText::canonical(path);
}

bool OpenCatalogsList::isOnNetworkShare(const QString& path) const
{
    return isOnNetworkShare(path, hooks.mountTable());
}

bool OpenCatalogsList::isOnNetworkShare(const QString& path, const MountTable& table)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return false;
    return FileStateCheck::isNetworkFileSystem(
        FileStateCheck::mountTableFSType(*root, table).value_or(QString()));
}

// Must run before mayRestore, refuseUntitledWhileReopening and reopenMissing, which read
// launchDecision, and before documents are reported as opened, because it replaces the whole
// model.
void OpenCatalogsList::captureAtLaunch()
{
    State& s = state;
    s.shiftAtLaunch = hooks.shiftHeld && hooks.shiftHeld();
    s.readAtLaunch.reset();
    s.model = ReopenModel {};

    const PlistValue stored = defaults().object(bookmarksKey);
    bool isList = stored.isArray();
    const PlistValue::Array bookmarks = isList ? stored.toArray() : PlistValue::Array {};
    // A single entry that is not data makes the whole list count as not stored. An empty array is
    // still a list, and leaves readAtLaunch set but empty.
    for (const PlistValue& value : bookmarks)
        isList = isList && value.isData();

    if (isList) {
        QStringList storedPaths;
        const PlistValue pathsValue = defaults().object(pathsKey);
        // Values that are not text become empty strings instead of being skipped, so index i names
        // the same catalog in both arrays.
        if (pathsValue.isArray())
            for (const PlistValue& value : pathsValue.toArray())
                storedPaths.append(value.isString() ? value.toString() : QString());
        // A stored path that was no text cannot stand in for its bookmark.
        const auto storedPath = [&](qsizetype i) -> std::optional<QString> {
            // The paths array can be shorter than the bookmarks, or absent altogether.
            if (i >= storedPaths.size() || storedPaths[i].isEmpty())
                return std::nullopt;
            return standardPath(storedPaths[i]);
        };

        const MountTable table = hooks.mountTable();
        QStringList taken;
        for (qsizetype i = 0; i < bookmarks.size(); ++i) {
            const std::optional<QString> path = storedPath(i);
            // A bookmark of a share could hang on it: the stored path is used as it is.
            if (path && isOnNetworkShare(*path, table)) {
                taken.append(*path);
                continue;
            }
            // The bookmark wins over the stored path: if it resolves to /b/x while /a/x is stored,
            // /b/x is taken. The stored path serves only when the bookmark fails, and an entry
            // with neither is left out.
            if (const auto resolved = hooks.resolveBookmark(bookmarks[i].toData())) {
                taken.append(standardPath(*resolved));
                continue;
            }
            if (path)
                taken.append(*path);
        }

        s.readAtLaunch = taken;
        s.model.paths = taken;
        // The reasons are noted before dropUnreachable runs; afterwards the dropped paths are gone
        // from the model and could not be named.
        for (const QString& path : std::as_const(taken))
            note(path, whereabouts(path));
        s.model.dropUnreachable([this](const QString& path) { return whereabouts(path); });
        // The stored list is rewritten only when entries were dropped, and the decision below then
        // works from the shortened list.
        if (s.model.paths != taken) {
            s.readAtLaunch = s.model.paths;
            write();
        }
    }

    const std::optional<QStringList> decision
        = ReopenModel::launch(s.readAtLaunch, s.shiftAtLaunch, reopenSetting());
    s.launchDecision.reset();
    s.waitingForShare.clear();
    if (decision) {
        QStringList kept;
        // An entry the model kept although it is not here is left out of this launch only; it
        // stays in model.paths and so on the stored list.
        for (const QString& path : *decision)
            if (whereabouts(path) == ReopenModel::Whereabouts::here)
                kept.append(path);
        const MountTable table = hooks.mountTable();
        QStringList local;
        // whereabouts can answer here for a share without looking at its files, so these catalogs
        // wait for the share instead of being opened directly.
        for (const QString& path : std::as_const(kept))
            (isOnNetworkShare(path, table) ? s.waitingForShare : local).append(path);
        // Set even when it is empty: an empty decision makes mayRestore refuse every window, while
        // none lets it accept those that are here.
        s.launchDecision = local;
    }

    // With reopening skipped, a drive that is not connected kept nothing from opening, so that
    // reason is not reported. Other reasons stay.
    if (s.shiftAtLaunch || !reopenSetting())
        s.notReopened.removeIf([](const ReopenModel::NotReopened& entry) {
            return entry.w == ReopenModel::Whereabouts::driveNotConnected;
        });
}

ReopenModel::Whereabouts OpenCatalogsList::whereabouts(const QString& path) const
{
    // Comes first, so that fileExists is not asked about a drive recorded as not answering, where
    // the call could block.
    if (hooks.knownUnreachable && hooks.knownUnreachable(path))
        return ReopenModel::Whereabouts::driveNotConnected;
    const MountTable table = hooks.mountTable();
    // A share's files are not looked at here: a hung share would hang the caller.
    if (isOnNetworkShare(path, table))
        return ReopenModel::Whereabouts::here;
    return ReopenModel::whereabouts(path, hooks.fileExists(path), mountedVolumeNames(table));
}

void OpenCatalogsList::note(const QString& path, ReopenModel::Whereabouts w)
{
    // Lets callers pass on any result of whereabouts without testing it.
    if (w == ReopenModel::Whereabouts::here)
        return;
    QList<ReopenModel::NotReopened>& list = state.notReopened;
    for (const ReopenModel::NotReopened& entry : std::as_const(list))
        if (entry.path == path)
            return;
    list.append({ path, w });
}

bool OpenCatalogsList::mayRestore(const QString& url)
{
    const QString path = standardPath(url);
    if (isOnNetworkShare(path))
        return false; // its waiting loop reopens it
    // Checked even when there is no decision, so a catalog that cannot be reached is noted for the
    // summary and its window refused.
    if (const ReopenModel::Whereabouts w = whereabouts(path); w != ReopenModel::Whereabouts::here) {
        note(path, w);
        return false;
    }
    if (const std::optional<QStringList>& decision = state.launchDecision)
        return decision->contains(path);
    return true;
}

bool OpenCatalogsList::refuseUntitledWhileReopening()
{
    State& s = state;
    // Before reopenMissing runs, reopening is none and counts as pending; after that, pending
    // lasts until the waiting list is empty.
    const bool pending = !s.reopening || !s.reopening->waiting.isEmpty();
    if (pending && s.launchDecision && !s.launchDecision->isEmpty()) {
        s.untitledHeldBack = true;
        return true;
    }
    return false;
}

void OpenCatalogsList::reopenMissing()
{
    const QStringList decision = state.launchDecision.value_or(QStringList {});
    const QStringList open = openDocumentPaths();
    QStringList missing;
    // Leaves out catalogs the restoration already opened, and looks again at the rest, since a
    // drive may have gone since captureAtLaunch.
    for (const QString& path : decision)
        if (!open.contains(path) && whereabouts(path) == ReopenModel::Whereabouts::here)
            missing.append(path);

    // All completions share this one tracker, and it outlives the list if they arrive late.
    // state.reopening is a copy that each completion refreshes.
    auto tracker = std::make_shared<LaunchReopen>();
    tracker->waiting = missing;
    state.reopening = *tracker;
    // The closing step is needed here too: it shows the summary and starts the share loops.
    if (missing.isEmpty()) {
        reopenFinished();
        return;
    }
    QPointer<OpenCatalogsList> self(this);
    for (const QString& path : missing) {
        auto completion = [self, tracker, path](Catalog* document, bool, std::exception_ptr) {
            // With two paths waiting, the first completion gets false and the second true, so
            // reopenFinished runs once, whether the opens succeeded or not.
            const bool done = tracker->finished(path, document != nullptr);
            if (!self)
                return;
            // Refreshed before reopenFinished, which may open an untitled catalog;
            // refuseUntitledWhileReopening must by then see nothing waiting.
            self->state.reopening = *tracker;
            if (done)
                self->reopenFinished();
        };
        if (hooks.openCatalog)
            hooks.openCatalog(path, completion);
        else
            hooks.after(std::chrono::milliseconds(0), [completion] { completion(nullptr, false, nullptr); });
    }
}

void OpenCatalogsList::reopenFinished()
{
    State& s = state;
    // The untitled catalog held back earlier is opened only if no catalog is open by now;
    // otherwise the request lapses.
    if (s.untitledHeldBack && hooks.openCatalogCount() == 0 && hooks.openUntitled)
        hooks.openUntitled();
    s.untitledHeldBack = false;
    // Runs on a later turn, after the completion that led here has returned.
    later(std::chrono::milliseconds(0), [this] {
        showNotReopened(true);
        reopenFromShares();
    });
}

void OpenCatalogsList::reopenFromShares()
{
    // Empties the list as it is taken, so a second call does not start another loop for the same
    // catalogs.
    const QStringList taken = std::exchange(state.waitingForShare, {});
    const QStringList open = openDocumentPaths();
    QStringList waiting;
    for (const QString& path : taken)
        if (!open.contains(path))
            waiting.append(path);
    ShareReopen::start(*this, waiting);
}

void OpenCatalogsList::showNotReopened(bool retry)
{
    State& s = state;
    if (s.notReopened.isEmpty())
        return;
    if (ImageLibrary* front = hooks.frontCatalogLibrary ? hooks.frontCatalogLibrary() : nullptr) {
        // The entries are cleared only once their text has been shown; until then they stay for a
        // later call.
        if (const std::optional<QString> text = ReopenModel::notReopenedSummary(s.notReopened)) {
            front->flashStatus(*text, std::nullopt);
            s.notReopened.clear();
        }
        return;
    }
    // The second try passes false, so one call leads to at most two tries.
    if (retry)
        later(kSummaryRetry, [this] { showNotReopened(false); });
}

void OpenCatalogsList::dropMissing(const QString& path)
{
    note(path, ReopenModel::Whereabouts::notFound);
    State& s = state;
    // Not while quitting: the list then keeps what was open when the quit began.
    if (!s.model.quitting && s.model.paths.removeAll(path) > 0)
        write();
}

void OpenCatalogsList::opened(const Document& document)
{
    writeIf(state.model.opened(documentPath(document)));
}

void OpenCatalogsList::closed(const Document& document)
{
    writeIf(state.model.closed(documentPath(document)));
}

void OpenCatalogsList::saved(const Document& document, const std::optional<QString>& previousURL)
{
    const std::optional<QString> now = documentPath(document);
    if (!now)
        return;
    // Brought to the same form as the list's entries so that the model can match it. A document
    // saved for the first time has no earlier path.
    const std::optional<QString> before
        = previousURL ? std::optional<QString>(standardPath(*previousURL)) : std::nullopt;
    writeIf(state.model.saved(before, *now));
}

void OpenCatalogsList::quitStarted()
{
    state.model.quitting = true;
    // Keeps closings recorded in an earlier quit from carrying over into this one.
    state.model.closedDuringQuit.clear();
}

void OpenCatalogsList::quitCancelled()
{
    writeIf(state.model.quitCancelled());
}

bool OpenCatalogsList::reopenSetting() const
{
    const PlistValue value = defaults().object(reopenSettingKey);
    return value.isBool() ? value.toBool() : true;
}

void OpenCatalogsList::write()
{
    PlistValue::Array bookmarks;
    PlistValue::Array paths;
    for (const QString& path : std::as_const(state.model.paths)) {
        // An empty bookmark never resolves and keeps the arrays in step.
        bookmarks.append(PlistValue(hooks.makeBookmark(path)));
        // Stored for every entry, because captureAtLaunch pairs the arrays by index and falls back
        // on this path when the bookmark does not resolve.
        paths.append(PlistValue(path));
    }
    UserDefaults& store = defaults();
    store.set(bookmarksKey, PlistValue(bookmarks));
    // Each change starts its write to disk at once; the window does not wait
    // for the disk, which on a busy machine took longer than a drawing.
    store.set(pathsKey, PlistValue(paths));
}

} // namespace vt
