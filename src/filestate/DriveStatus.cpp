/*
 * Keeps one record per drive root and refreshes it by probing. isReachable() reads the record and,
 * when it is missing or old, goes through ask() to answer(), which probes network roots and hands
 * the result to store(); note() and noteError() reach store() with results learned elsewhere.
 * store() reports changes and passes a silent root to retryLater(), whose timer leads back through
 * checkNow() to ask(), so a silent share is asked again until it answers. m_mutex guards the
 * records, the known network kinds and the sets of roots being asked or waiting for a retry.
 */
#include "filestate/DriveStatus.h"

#include "filestate/DriveReach.h"
#include "filestate/FileStateCheck.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QTimer>

namespace vt {

DriveStatus& DriveStatus::shared()
{
    static DriveStatus status;
    return status;
}

DriveStatus::DriveStatus(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.mountType)
        m_seams.mountType = [](const QString& root) { return FileStateCheck::mountTableFSType(root); };
    if (!m_seams.probe)
        m_seams.probe = [](const QString& root) { return DriveReach::answers(root, kProbeLimit); };
    if (!m_seams.now)
        m_seams.now = [] { return Clock::now(); };
    if (!m_seams.background)
        m_seams.background
            = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    if (!m_seams.wallNow)
        m_seams.wallNow = [] { return QDateTime::currentDateTime(); };
    if (!m_seams.later)
        m_seams.later = [](std::chrono::milliseconds delay, std::function<void()> work) {
            // The timer needs a thread with an event loop, and silent answers are often recorded
            // on a pool thread, so it is started from the main thread.
            MainDelivery::post([delay, work = std::move(work)] {
                QTimer::singleShot(delay, QCoreApplication::instance(), work);
            });
        };
    if (!m_seams.report)
        m_seams.report = [this](const QString& root, bool answers) {
            MainDelivery::post([this, root, answers] { onChange.call(root, answers); });
        };
}

bool DriveStatus::answer(const QString& root)
{
    std::optional<bool> network;
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_networkRoots.constFind(root);
        if (known != m_networkRoots.constEnd())
            network = *known;
    }
    // Looked up outside the lock and only while the kind is unknown; store() keeps it, so later
    // asks of this root skip the mount table.
    if (!network)
        network = FileStateCheck::isNetworkFileSystem(m_seams.mountType(root).value_or(QString()));
    // A root that is no network share is recorded as answering without a probe, so it turns silent
    // only through note() or noteError().
    const bool answers = *network ? m_seams.probe(root) : true;
    store(root, answers, network);
    return answers;
}

void DriveStatus::store(const QString& root, bool answers, std::optional<bool> network)
{
    bool changed = false;
    {
        const std::lock_guard lock(m_mutex);
        if (network)
            m_networkRoots.insert(root, *network);
        const auto found = m_records.constFind(root);
        // Worked out before the insert below, which replaces the record that `found` points to.
        changed = found == m_records.constEnd() || found->answers != answers;
        QDateTime since;
        // A silence keeps its first time: silent at 10:00 and again at 10:05 still gives 10:00. An
        // answer in between clears it, so the next silence starts anew.
        if (!answers)
            since = !changed && found->silentSince.isValid() ? found->silentSince : m_seams.wallNow();
        m_records.insert(root, { answers, m_seams.now(), since });
    }
    // Done after the lock is released: the mutex is not recursive, and retryLater() locks it
    // again.
    if (changed)
        m_seams.report(root, answers);
    if (!answers)
        retryLater(root);
}

void DriveStatus::retryLater(const QString& root)
{
    std::optional<bool> network;
    {
        const std::lock_guard lock(m_mutex);
        if (m_retrying.contains(root))
            return;
        const auto known = m_networkRoots.constFind(root);
        if (known != m_networkRoots.constEnd())
            network = *known;
    }
    // Drives plugged in again are told by their mount; only shares are asked.
    if (!network)
        network = FileStateCheck::isNetworkFileSystem(m_seams.mountType(root).value_or(QString()));
    {
        // The lock was let go while the mount table was read, so another thread may have set up a
        // retry meanwhile; the second look keeps it to one per root.
        const std::lock_guard lock(m_mutex);
        m_networkRoots.insert(root, *network);
        if (!*network || m_retrying.contains(root))
            return;
        m_retrying.insert(root);
    }
    m_seams.later(kRetryInterval, [this, root, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired())
            return;
        bool silent = false;
        {
            const std::lock_guard lock(m_mutex);
            // Must come before checkNow(): if the share is still silent, store() calls
            // retryLater() again, which would return early on a root left in the set and end the
            // retries.
            m_retrying.remove(root);
            const auto found = m_records.constFind(root);
            silent = found != m_records.constEnd() && !found->answers;
        }
        if (silent)
            checkNow(root);
    });
}

bool DriveStatus::answerNow(const QString& root, bool fresh)
{
    const QString key = PathText::canonical(root);
    if (!fresh) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_records.constFind(key);
        // With a lifetime of 30 seconds, an answer 29 seconds old is given back and one exactly 30
        // seconds old is probed again.
        if (found != m_records.constEnd() && m_seams.now() - found->at < kAnswerLifetime)
            return found->answers;
    }
    return answer(key);
}

void DriveStatus::ask(const QString& root)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_asking.contains(root))
            return;
        // Entered before the work starts, so a window asking about many files of one drive causes
        // a single probe.
        m_asking.insert(root);
    }
    m_seams.background([this, root] {
        answer(root);
        const std::lock_guard lock(m_mutex);
        m_asking.remove(root);
    });
}

bool DriveStatus::isReachable(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return true;
    // These values stand when there is no record: the drive counts as answering, and being old it
    // is asked.
    bool answers = true;
    bool old = true;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_records.constFind(*root);
        if (found != m_records.constEnd()) {
            answers = found->answers;
            old = m_seams.now() - found->at >= kAnswerLifetime;
        }
    }
    if (old)
        ask(*root);
    return answers;
}

bool DriveStatus::isKnownUnreachable(const QString& path) const
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return false;
    const std::lock_guard lock(m_mutex);
    const auto found = m_records.constFind(*root);
    return found != m_records.constEnd() && !found->answers;
}

std::optional<QDateTime> DriveStatus::notAnsweringSince(const QString& path) const
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    const auto found = m_records.constFind(*root);
    if (found == m_records.constEnd() || found->answers)
        return std::nullopt;
    return found->silentSince;
}

void DriveStatus::checkNow(const QString& root)
{
    const QString key = PathText::canonical(root);
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_records.find(key);
        // Dated back by exactly the lifetime, which both age tests take as old, while `answers`
        // stays as it was for readers until the new result arrives.
        if (found != m_records.end())
            found->at = m_seams.now() - kAnswerLifetime;
    }
    ask(key);
}

void DriveStatus::note(const QString& root, bool answers)
{
    // The network kind is not known here; passing none leaves a kind already stored untouched, and
    // retryLater() finds it out if it needs it.
    store(PathText::canonical(root), answers, std::nullopt);
}

void DriveStatus::noteError(const QString& path, int error)
{
    if (!FileStateCheck::unreachableErrors().contains(error))
        return;
    if (const std::optional<QString> root = FileStateCheck::volumesRoot(path))
        note(*root, false);
}

} // namespace vt
