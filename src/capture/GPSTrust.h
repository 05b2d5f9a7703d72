#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vt {

class UserDefaults;

// The per-device decisions about GPS data, shared by the whole process and kept
// in the user defaults: which devices are not trusted, which were seen, and
// which always mark their positions as no fix (quirky).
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

private:
    struct Frozen { };
    GPSTrust(const GPSTrust& from, Frozen);

    struct Evidence {
        QSet<QString> allVoid;
        QSet<QString> notAllVoid;
    };

    void saveLocked();
    void postChanged();

    UserDefaults& m_defaults;
    mutable std::mutex m_lock;
    QSet<QString> m_untrusted;
    QSet<QString> m_known;
    QSet<QString> m_quirky;
    std::uint64_t m_generation = 0;
    mutable std::uint64_t m_reads = 0; // under m_lock
    std::map<std::uintptr_t, Evidence> m_evidence;
};

} // namespace vt
