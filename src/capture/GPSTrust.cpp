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
    std::sort(list.begin(), list.end());
    PlistValue::Array array;
    array.reserve(list.size());
    for (const QString& key : list)
        array.append(key);
    return array;
}

} // namespace

GPSTrust& GPSTrust::shared()
{
    static GPSTrust* store = new GPSTrust(UserDefaults::shared());
    return *store;
}

GPSTrust::GPSTrust(UserDefaults& defaults)
    : m_defaults(defaults)
    , m_untrusted(readSet(defaults, kUntrustedKey))
    , m_known(readSet(defaults, kKnownKey))
    , m_quirky(readSet(defaults, kQuirkyKey))
{
}

GPSTrust::GPSTrust(const GPSTrust& from, Frozen)
    : m_defaults(from.m_defaults)
{
    std::lock_guard guard(from.m_lock);
    m_untrusted = from.m_untrusted;
    m_known = from.m_known;
    m_quirky = from.m_quirky;
    m_generation = from.m_generation;
    m_evidence = from.m_evidence;
}

std::shared_ptr<const GPSTrust> GPSTrust::snapshot() const
{
    return std::shared_ptr<const GPSTrust>(new GPSTrust(*this, Frozen {}));
}

void GPSTrust::saveLocked()
{
    m_defaults.set(QString::fromLatin1(kUntrustedKey), sortedArray(m_untrusted));
    m_defaults.set(QString::fromLatin1(kKnownKey), sortedArray(m_known));
    m_defaults.set(QString::fromLatin1(kQuirkyKey), sortedArray(m_quirky));
}

void GPSTrust::postChanged()
{
    NotificationCenter::shared().post(QString::fromLatin1(kChanged));
}

void GPSTrust::set(const QString& key, bool trusted)
{
    {
        std::lock_guard guard(m_lock);
        const qsizetype before = m_untrusted.size();
        if (trusted)
            m_untrusted.remove(key);
        else
            m_untrusted.insert(key);
        if (m_untrusted.size() == before)
            return;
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
        wasEmpty = m_untrusted.isEmpty();
        m_untrusted.clear();
        if (!wasEmpty)
            ++m_generation;
        saveLocked();
    }
    if (!wasEmpty)
        postChanged();
}

void GPSTrust::noteSeen(const QSet<QString>& keys)
{
    std::lock_guard guard(m_lock);
    const QSet<QString> added = keys - m_known;
    if (added.isEmpty())
        return;
    m_known += added;
    saveLocked();
}

void GPSTrust::noteVoidEvidence(
    const QSet<QString>& allVoid, const QSet<QString>& notAllVoid, std::uintptr_t source)
{
    {
        std::lock_guard guard(m_lock);
        m_evidence[source] = Evidence { allVoid, notAllVoid };
        QSet<QString> anyAllVoid;
        QSet<QString> anyNotAllVoid;
        for (const auto& [id, evidence] : m_evidence) {
            anyAllVoid += evidence.allVoid;
            anyNotAllVoid += evidence.notAllVoid;
        }
        QSet<QString> next = m_quirky - anyNotAllVoid;
        next += (anyAllVoid - anyNotAllVoid) - GPSDevices::voidMeansNothing();
        if (next == m_quirky)
            return;
        m_quirky = next;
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
        const bool wasUntrusted = m_untrusted.remove(key);
        const bool wasQuirky = m_quirky.remove(key);
        const bool decided = wasUntrusted || wasQuirky;
        m_known.remove(key);
        if (decided)
            ++m_generation;
        saveLocked();
    }
    postChanged();
}

bool GPSTrust::isTrusted(const QString& key) const
{
    std::lock_guard guard(m_lock);
    ++m_reads;
    return !m_untrusted.contains(key);
}

bool GPSTrust::isKnown(const QString& key) const
{
    std::lock_guard guard(m_lock);
    ++m_reads;
    return m_known.contains(key);
}

bool GPSTrust::isQuirky(const QString& key) const
{
    std::lock_guard guard(m_lock);
    ++m_reads;
    return m_quirky.contains(key);
}

QSet<QString> GPSTrust::known() const
{
    std::lock_guard guard(m_lock);
    return m_known;
}

QSet<QString> GPSTrust::untrusted() const
{
    std::lock_guard guard(m_lock);
    return m_untrusted;
}

QSet<QString> GPSTrust::quirky() const
{
    std::lock_guard guard(m_lock);
    return m_quirky;
}

std::uint64_t GPSTrust::reads() const
{
    std::lock_guard guard(m_lock);
    return m_reads;
}

std::uint64_t GPSTrust::generation() const
{
    std::lock_guard guard(m_lock);
    return m_generation;
}

} // namespace vt
