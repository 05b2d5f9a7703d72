#pragma once

#include "catalog/CatalogInUse.h"

#include <QString>

#include <chrono>

class QTimer;

namespace vt {

class Catalog;

// An open catalog's claim on its package: the marker that tells other sessions
// this one holds the package, written when claimed, refreshed on a timer until
// another live session takes the package over, and removed on closing. Main
// thread; the marker is written on the catalog's package queue.
class CatalogInUseClaim {
public:
    explicit CatalogInUseClaim(Catalog& catalog);

    // This document's session, written into its markers.
    const QString& session() const { return m_session; }
    // Writes the marker and (re)starts its refresh; nothing for a catalog
    // without a file, in the backups folder or opened read-only.
    void claim();
    void stopRefresh();
    bool isRefreshing() const;
    // Queues the removal of this session's marker, keeping the package's dates.
    void removeMarkerInBackground(const QString& package);

    // The refresh period, taken at the next claim; tests shorten it.
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }
    // This machine's facts and the sessions this process's open catalogs have
    // in the package.
    static CatalogInUse::Liveness liveness(const QString& package);

private:
    // A refresh writes only while the marker is still ours when the write runs:
    // another session may have taken the catalog over since the refresh read it.
    enum class MarkerWrite { claim, refresh };

    // One refresh tick: reads the marker in the background, then writes ours
    // again or, when another live session holds the catalog, stops.
    void refresh();
    // Queues one marker write, keeping the package folder's date.
    void writeMarkerInBackground(const QString& package, MarkerWrite kind = MarkerWrite::claim);

    Catalog& m_catalog;
    QString m_session;
    QTimer* m_timer = nullptr; // a child of the catalog
    std::chrono::milliseconds m_refreshInterval = std::chrono::seconds(CatalogInUse::refreshSeconds);
};

} // namespace vt
