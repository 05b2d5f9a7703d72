#pragma once

#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vt {

class UserDefaults;

// The per-device decisions about GPS data, shared by the whole process and kept
// in the user defaults: which devices are not trusted, which were seen, and
// which always mark their positions as no fix (quirky). Reads take no lock
// while the decisions stay the same: each thread keeps the ones it last read.
class GPSTrust {
public:
    static constexpr const char* kChanged = "VT.gpsTrustChanged";
    static constexpr const char* kUntrustedKey = "VT.gpsUntrustedDevices";
    static constexpr const char* kKnownKey = "VT.gpsKnownDevices";
    static constexpr const char* kQuirkyKey = "VT.gpsQuirkyDevices";

    static GPSTrust& shared();
    explicit GPSTrust(UserDefaults& defaults);

    // The decisions as they stand now, for work on another thread: a store of
    // their own that later changes leave as they are. Read only.
    std::shared_ptr<const GPSTrust> snapshot() const;

    void set(const QString& key, bool trusted);
    void resetToDefault();
    void noteSeen(const QSet<QString>& keys);

    // Evidence from one catalog's census. Each source's latest evidence is kept
    // and merged with the others': a device that any open catalog shows with an
    // unflagged position is not quirky, so two catalogs that disagree settle
    // instead of flipping the set back and forth.
    void noteVoidEvidence(
        const QSet<QString>& allVoid, const QSet<QString>& notAllVoid, std::uintptr_t source = 0);
    // A catalog closed: its evidence no longer counts (the set is not changed now).
    void forgetSource(std::uintptr_t source);

    void forget(const QString& key);

    bool isTrusted(const QString& key) const;
    bool isKnown(const QString& key) const;
    bool isQuirky(const QString& key) const;
    QSet<QString> known() const;
    QSet<QString> untrusted() const;
    QSet<QString> quirky() const;
    std::uint64_t generation() const;
    // How many times the decisions were read (isTrusted, isKnown, isQuirky), for tests that count them.
    std::uint64_t reads() const;
    // How many of them took the lock: once per thread and change of the decisions.
    std::uint64_t lockedReads() const { return m_lockedReads.load(); }

private:
    struct Frozen { };
    GPSTrust(const GPSTrust& from, Frozen);

    struct Evidence {
        QSet<QString> allVoid;
        QSet<QString> notAllVoid;
    };
    // One state of the decisions; never changed once published.
    struct Decisions {
        QSet<QString> untrusted;
        QSet<QString> known;
        QSet<QString> quirky;
    };

    // The decisions as published, from this thread's copy when none changed
    // since; good until this thread's next call (no count shared across threads).
    const Decisions& decisions() const;
    // Publishes changed decisions; the lock held by the caller.
    void publishLocked(Decisions next);
    void saveLocked();
    void postChanged();

    UserDefaults& m_defaults;
    mutable std::mutex m_lock;
    std::shared_ptr<const Decisions> m_decisions; // under m_lock
    std::atomic<std::uint64_t> m_version { 0 }; // one more at each publishing
    const std::uint64_t m_serial; // tells this object's copies in each thread from others'
    std::uint64_t m_generation = 0;
    mutable std::atomic<std::uint64_t> m_reads { 0 };
    mutable std::atomic<std::uint64_t> m_lockedReads { 0 };
    std::map<std::uintptr_t, Evidence> m_evidence;
};

} // namespace vt
