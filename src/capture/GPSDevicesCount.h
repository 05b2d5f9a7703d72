#pragma once

#include "library/ImageAsset.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vt {

class GPSTrust;
struct ExtendedMetadata;

namespace GPSDevices {

// One device of the "GPS Devices" list; identified by its key.
struct Row {
    QString key;
    QString name;
    int items = 0; // items of the device in the open catalogs; 0 when only known from before
    QString note; // set when the device's no-fix flag is ignored
    bool operator==(const Row&) const = default;
};

// One row per device found among the items (with or without GPS data) or known
// from before, named devices in the file manager's order, the unknown device
// after them and the added-later pseudo device last. An item without extended
// metadata counts for the unknown device.
QList<Row> census(
    const QList<const ExtendedMetadata*>& items, const QSet<QString>& known, const GPSTrust& trust);

} // namespace GPSDevices

// Recounts the devices of the open catalogs away from the main thread when
// something that changes the rows has changed; only the newest recount's rows
// reach `onRows`. Main thread only.
class GPSDevicesCounter : public QObject {
public:
    // One open catalog's library.
    struct Source {
        std::uintptr_t id = 0; // the library object's identity
        std::uint64_t revision = 0; // its assets revision
        QList<ImageAsset> items; // in display order
    };

    explicit GPSDevicesCounter(GPSTrust& trust, QObject* parent = nullptr);
    GPSDevicesCounter(); // the shared trust store

    std::function<void(const QList<GPSDevices::Row>&)> onRows;

    // Returns at once; without `force` nothing is recounted while the
    // catalogs, their revisions, the trust generation and the number of
    // known devices stay the same.
    void refresh(const QList<Source>& sources, bool force);

    // Number of the newest recount started.
    std::uint64_t generation() const { return m_generation; }

private:
    struct Signature {
        QList<std::uintptr_t> catalogs;
        QList<std::uint64_t> revisions;
        std::uint64_t trust = 0;
        qsizetype known = 0;
        bool operator==(const Signature&) const = default;
    };

    std::optional<Signature> m_last;
    std::uint64_t m_generation = 0;
    GPSTrust& m_trust;
};

} // namespace vt
