/*
 * Keeps three sets of device keys (untrusted, known, quirky) in an immutable state object that is
 * replaced as a whole on each change. Writers copy the current state under the lock, edit the
 * copy, publish it and save it to the user defaults. Readers compare a version number with the one
 * their thread last saw and take the lock only when it moved. Change notifications go out after
 * the lock is released, because a listener that reads the store in the same call would need that
 * non-recursive mutex again.
 */
#include "capture/GPSTrust.h"

#include "capture/GPSDevices.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace vt {

namespace {

QSet<QString> readSet(const UserDefaults& defaults, const char* key)
{
    QSet<QString> result;
    const auto array = defaults.array(QString::fromLatin1(key));
    if (!array)
        return result;
    for (const PlistValue& value : *array) {
        if (!value.isString())
            return {}; // not an array of texts: read as empty
        result.insert(value.toString());
    }
    return result;
}

PlistValue sortedArray(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    // A QSet has no fixed iteration order; sorting makes equal sets save as equal lists.
    std::sort(list.begin(), list.end());
    PlistValue::Array array;
    array.reserve(list.size());
    for (const QString& key : list)
        array.append(key);
    return array;
}

// Incremented before use, so the first store gets 1 and the 0 in an unused thread copy matches no
// store.
std::atomic<std::uint64_t> g_serials { 0 };

} // namespace

GPSTrust& GPSTrust::shared()
{
    // Never deleted, so it stays usable by code that runs while the process shuts down.
    static GPSTrust* store = new GPSTrust(UserDefaults::shared());
    return *store;
}

GPSTrust::GPSTrust(UserDefaults& defaults)
    : m_defaults(defaults)
    , m_decisions(std::make_shared<const Decisions>(Decisions {
          readSet(defaults, kUntrustedKey), readSet(defaults, kKnownKey), readSet(defaults, kQuirkyKey) }))
    , m_serial(++g_serials)
{
}

GPSTrust::GPSTrust(const GPSTrust& from, Frozen)
    : m_defaults(from.m_defaults)
    , m_serial(++g_serials)
{
    // Locks the source, so that the decisions, generation and evidence copied here belong to one
    // moment. The state object is shared, not duplicated, which is sound because published states
    // never change.
    std::lock_guard guard(from.m_lock);
    m_decisions = from.m_decisions;
    m_generation = from.m_generation;
    m_evidence = from.m_evidence;
}

const GPSTrust::Decisions& GPSTrust::decisions() const
{
    struct Seen {
        std::uint64_t serial = 0;
        std::uint64_t version = 0;
        std::shared_ptr<const Decisions> decisions;
    };
    // One slot per thread for all stores: a thread that alternates between two stores takes a lock
    // at each switch.
    thread_local Seen seen;
    const std::uint64_t version = m_version.load(std::memory_order_acquire);
    // The version alone is not enough, as a store and its fresh snapshot may both be at version 0;
    // the serial tells them apart.
    if (seen.serial != m_serial || seen.version != version || !seen.decisions) {
        std::lock_guard guard(m_lock);
        m_lockedReads.fetch_add(1, std::memory_order_relaxed);
        // The version is read again under the lock, where publishing also happens, so it belongs
        // to the pointer stored beside it.
        seen = { m_serial, m_version.load(std::memory_order_relaxed), m_decisions };
    }
    return *seen.decisions;
}

void GPSTrust::publishLocked(Decisions next)
{
    m_decisions = std::make_shared<const Decisions>(std::move(next));
    // Moves after the pointer is replaced. Threads still holding the old state keep it alive
    // through their own shared pointer.
    m_version.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<const GPSTrust> GPSTrust::snapshot() const
{
    return std::shared_ptr<const GPSTrust>(new GPSTrust(*this, Frozen {}));
}

void GPSTrust::saveLocked()
{
    m_defaults.set(QString::fromLatin1(kUntrustedKey), sortedArray(m_decisions->untrusted));
    m_defaults.set(QString::fromLatin1(kKnownKey), sortedArray(m_decisions->known));
    m_defaults.set(QString::fromLatin1(kQuirkyKey), sortedArray(m_decisions->quirky));
}

void GPSTrust::postChanged()
{
    NotificationCenter::shared().post(QString::fromLatin1(kChanged));
}

void GPSTrust::set(const QString& key, bool trusted)
{
    {
        std::lock_guard guard(m_lock);
        Decisions next = *m_decisions;
        if (trusted)
            next.untrusted.remove(key);
        else
            next.untrusted.insert(key);
        // Adding or removing one key changes the size exactly when it changes the set, so equal
        // sizes mean there is nothing to publish, save or announce.
        if (next.untrusted.size() == m_decisions->untrusted.size())
            return;
        publishLocked(std::move(next));
        ++m_generation;
        saveLocked();
    }
    postChanged();
}

void GPSTrust::resetToDefault()
{
    bool wasEmpty;
    {
        std::lock_guard guard(m_lock);
        wasEmpty = m_decisions->untrusted.isEmpty();
        if (!wasEmpty) {
            Decisions next = *m_decisions;
            next.untrusted.clear();
            publishLocked(std::move(next));
            ++m_generation;
        }
        // Saved even when the set was already empty; the generation and the notification depend on
        // a real change.
        saveLocked();
    }
    if (!wasEmpty)
        postChanged();
}

void GPSTrust::noteSeen(const QSet<QString>& keys)
{
    std::lock_guard guard(m_lock);
    // Being known affects neither trust nor quirkiness, so new keys are published and saved
    // without a new generation or a notification.
    const QSet<QString> added = keys - m_decisions->known;
    if (added.isEmpty())
        return;
    Decisions next = *m_decisions;
    next.known += added;
    publishLocked(std::move(next));
    saveLocked();
}

void GPSTrust::noteVoidEvidence(
    const QSet<QString>& allVoid, const QSet<QString>& notAllVoid, std::uintptr_t source)
{
    {
        std::lock_guard guard(m_lock);
        // Replaces what this source reported before; nothing accumulates from its older reports.
        m_evidence[source] = Evidence { allVoid, notAllVoid };
        QSet<QString> anyAllVoid;
        QSet<QString> anyNotAllVoid;
        for (const auto& [id, evidence] : m_evidence) {
            anyAllVoid += evidence.allVoid;
            anyNotAllVoid += evidence.notAllVoid;
        }
        // A key without any evidence keeps its present standing. If source 1 lists X as all void
        // and source 2 lists X as not all void, X is removed here and not added back below.
        QSet<QString> quirky = m_decisions->quirky - anyNotAllVoid;
        quirky += (anyAllVoid - anyNotAllVoid) - GPSDevices::voidMeansNothing();
        if (quirky == m_decisions->quirky)
            return;
        Decisions next = *m_decisions;
        next.quirky = std::move(quirky);
        publishLocked(std::move(next));
        ++m_generation;
        saveLocked();
    }
    postChanged();
}

void GPSTrust::forgetSource(std::uintptr_t source)
{
    std::lock_guard guard(m_lock);
    m_evidence.erase(source);
}

void GPSTrust::forget(const QString& key)
{
    {
        std::lock_guard guard(m_lock);
        Decisions next = *m_decisions;
        const bool wasUntrusted = next.untrusted.remove(key);
        const bool wasQuirky = next.quirky.remove(key);
        const bool decided = wasUntrusted || wasQuirky;
        const bool wasKnown = next.known.remove(key);
        if (decided || wasKnown)
            publishLocked(std::move(next));
        // Only a lost untrusted or quirky entry counts as a new generation. The evidence is left
        // alone, so a later noteVoidEvidence() can make the key quirky again.
        if (decided)
            ++m_generation;
        saveLocked();
    }
    postChanged();
}

bool GPSTrust::isTrusted(const QString& key) const
{
    m_reads.fetch_add(1, std::memory_order_relaxed);
    // Only distrust is recorded, so a device never seen before is trusted.
    return !decisions().untrusted.contains(key);
}

bool GPSTrust::isKnown(const QString& key) const
{
    m_reads.fetch_add(1, std::memory_order_relaxed);
    return decisions().known.contains(key);
}

bool GPSTrust::isQuirky(const QString& key) const
{
    m_reads.fetch_add(1, std::memory_order_relaxed);
    return decisions().quirky.contains(key);
}

QSet<QString> GPSTrust::known() const
{
    return decisions().known;
}

QSet<QString> GPSTrust::untrusted() const
{
    return decisions().untrusted;
}

QSet<QString> GPSTrust::quirky() const
{
    return decisions().quirky;
}

std::uint64_t GPSTrust::reads() const
{
    return m_reads.load();
}

std::uint64_t GPSTrust::generation() const
{
    std::lock_guard guard(m_lock);
    return m_generation;
}

} // namespace vt
