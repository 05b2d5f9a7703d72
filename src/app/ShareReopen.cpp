/*
 * Runs one retry loop for each catalog on a network share. tryOnce() sends the blocking checks and
 * the reading to the background, and handle() takes the result on the main thread, where it opens
 * the catalog, gives up, or shows the waiting message and schedules the next try. All state of a
 * loop is touched on the main thread only; the background work gets copies. Tries of one loop
 * never overlap, since the next is scheduled only after the last was handled.
 */
#include "app/ShareReopen.h"

#include "app/OpenCatalogsList.h"
#include "app/ReopenWords.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "platform/DocumentError.h"
#include "platform/MainDelivery.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <thread>

namespace vt::ShareReopen {

Seams systemSeams()
{
    Seams s;
    s.inBackground = [](std::function<Attempt()> work, std::function<void(Attempt)> then) {
        // A thread of its own rather than a shared pool: a hung share keeps it
        // waiting, and nothing else (not even the end of the process) waits for it.
        std::thread([work = std::move(work), then = std::move(then)]() mutable {
            Attempt attempt = work();
            MainDelivery::post([then = std::move(then), attempt = std::move(attempt)]() mutable {
                then(std::move(attempt));
            });
        }).detach();
    };
    s.after = [](std::chrono::milliseconds delay, std::function<void()> work) {
        MainDelivery::after(delay, nullptr, std::move(work));
    };
    s.shareAnswers = [](const QString& root) { return DriveStatus::shared().answerNow(root, false); };
    s.preread = [](const QString& path) { return Catalog::preread(path); };
    return s;
}

namespace {

bool isUserCancelled(std::exception_ptr error)
{
    // Rethrowing is the way to look inside an exception_ptr; the domain is compared too, as a code
    // has meaning only within its domain.
    try {
        std::rethrow_exception(error);
    } catch (const DocumentError& failure) {
        return failure.domain == QLatin1String(DocumentError::fileDomain)
            && failure.code == DocumentError::userCancelled;
    } catch (...) {
        return false;
    }
}

// One catalog's wait for its share. Kept alive by the work and timers it has
// handed out; it ends when it hands out none.
class Loop : public std::enable_shared_from_this<Loop> {
public:
    Loop(OpenCatalogsList& list, QString path)
        : m_list(&list)
        , m_path(std::move(path))
        , m_message(message(m_path))
    {
    }

    void tryOnce()
    {
        if (!m_list)
            return;
        // Copies: the work runs on another thread.
        const QString path = m_path;
        const auto mountTable = m_list->hooks.mountTable;
        const auto fileExists = m_list->hooks.fileExists;
        const auto shareAnswers = m_list->hooks.shareReopen.shareAnswers;
        const auto preread = m_list->hooks.shareReopen.preread;
        // Captures copies and not the loop, so the background thread never touches m_list or the
        // counters.
        auto work = [=]() -> Attempt {
            const std::optional<QString> root = FileStateCheck::volumesRoot(path);
            // The order matters: the mount table is consulted before the share is asked, and the
            // file is looked for only once the share has answered, as touching a hung share can
            // block. A failure here returns an empty attempt, which handle() treats as a reason to
            // wait or, if the share is unmounted, to stop.
            if (!root || !OpenCatalogsList::isOnNetworkShare(path, mountTable()) || !shareAnswers(*root))
                return {};
            if (!fileExists(path))
                return { std::nullopt, true };
            return { preread(path), false };
        };
        // The shared pointer held by the callback is what keeps the loop alive between tries; a
        // path that returns without scheduling more work lets it be destroyed.
        m_list->hooks.shareReopen.inBackground(std::move(work),
            [self = shared_from_this()](Attempt attempt) { self->handle(std::move(attempt)); });
    }

private:
    void handle(Attempt attempt)
    {
        if (!m_list)
            return; // the application is ending
        if (attempt.preread) {
            clearMessage();
            open(*attempt.preread);
            return;
        }
        // Checked again here because an empty attempt does not tell a silent share from one that
        // is no longer mounted.
        if (!m_list->isOnNetworkShare(m_path)) {
            clearMessage();
            m_list->note(m_path, ReopenModel::Whereabouts::driveNotConnected);
            m_list->showNotReopened(true);
            return;
        }
        // Only tries that the share answered are counted, and silent ones in between do not reset
        // the count. The first try runs at once, so the twelfth comes after at least eleven pauses
        // of 5 seconds, 55 in all.
        if (attempt.answeredWithoutCatalog && ++m_missingTries >= kMissingTries) {
            // The share answers but the catalog is gone: waiting longer cannot help.
            clearMessage();
            m_list->dropMissing(m_path);
            m_list->showNotReopened(true);
            return;
        }
        showMessage();
        m_list->hooks.shareReopen.after(kRetryInterval, [self = shared_from_this()] {
            self->m_firstTry = false;
            self->tryOnce();
        });
    }

    void open(const Catalog::Preread& preread)
    {
        const OpenCatalogsList::Hooks& hooks = m_list->hooks;
        const QStringList open = hooks.openDocumentPaths ? hooks.openDocumentPaths() : QStringList {};
        // The user may have opened the catalog by hand during the wait; opening it again is
        // skipped.
        if (open.contains(m_path))
            return; // opened meanwhile
        if (hooks.openPreread) {
            try {
                hooks.openPreread(preread);
                return;
            } catch (...) {
                // A cancelled open is the user's decision and ends the loop; any other failure
                // goes on to the ordinary open below.
                if (isUserCancelled(std::current_exception()))
                    return;
            }
        }
        // The ordinary open, which reports its own failure.
        if (hooks.openCatalog)
            hooks.openCatalog(preread.url, [](Catalog*, bool, std::exception_ptr) {});
    }

    void showMessage()
    {
        // Later tries leave a status already on display alone, whether it is this message or a
        // newer one; once it has gone, the message is shown again, in whichever catalog is then in
        // front.
        if (!m_firstTry && m_shownIn && m_shownIn->transientStatus.get())
            return;
        const auto& front = m_list->hooks.frontCatalogLibrary;
        ImageLibrary* library = front ? front() : nullptr;
        if (!library)
            return;
        library->flashStatus(m_message, std::nullopt);
        m_shownIn = library;
    }

    void clearMessage()
    {
        // Only this loop's own message: another may have been put there since.
        if (m_shownIn && m_shownIn->transientStatus.get() == m_message)
            m_shownIn->transientStatus.set(std::nullopt);
    }

    const QPointer<OpenCatalogsList> m_list;
    const QString m_path;
    const QString m_message;
    QPointer<ImageLibrary> m_shownIn;
    bool m_firstTry = true;
    int m_missingTries = 0;
};

} // namespace

QString message(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    // A path outside the mounted volumes has no root, so the start-up disk's name stands in.
    const QString drive = root ? root->section(QLatin1Char('/'), -1) : FileStateCheck::thisMacDiskName();
    return ReopenWords::waitingForShare(drive, QFileInfo(path).completeBaseName());
}

void start(OpenCatalogsList& list, const QStringList& paths)
{
    // The temporary pointer may go at once, since tryOnce() hands a share of the loop to its
    // callback.
    for (const QString& path : paths)
        std::make_shared<Loop>(list, path)->tryOnce();
}

} // namespace vt::ShareReopen
