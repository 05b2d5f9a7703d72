/*
 * Keeps a catalog's marker on disk while the catalog is open. claim() writes it and starts a
 * timer; each tick reads the marker on a pool thread, decides on the main thread and then either
 * queues a new write or stops the timer. Writes and removals go through the catalog's package
 * queue and take its write lock. Because time passes between reading and writing, a refresh is
 * checked a second time under that lock.
 */
#include "catalog/CatalogInUseClaim.h"

#include "catalog/Catalog.h"

#include "adding/PackageDate.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <cmath>

namespace vt {

// The session is drawn once per object and stays the same through every claim, so a later claim
// recognises this catalog's earlier marker as its own.
CatalogInUseClaim::CatalogInUseClaim(Catalog& catalog)
    : m_catalog(catalog)
    , m_session(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

void CatalogInUseClaim::claim()
{
    const std::optional<QString>& url = m_catalog.fileURL();
    if (!url || PreviousCopies::isInBackups(url) || m_catalog.openReadOnly())
        return;
    writeMarkerInBackground(*url);
    // Deletes the timer of an earlier claim, so that claiming again, for instance under a new
    // path, leaves one timer running with the current interval.
    stopRefresh();
    m_timer = new QTimer(&m_catalog);
    m_timer->setInterval(m_refreshInterval);
    QObject::connect(m_timer, &QTimer::timeout, &m_catalog, [this] { refresh(); });
    m_timer->start();
}

void CatalogInUseClaim::stopRefresh()
{
    delete m_timer;
    m_timer = nullptr;
}

bool CatalogInUseClaim::isRefreshing() const
{
    return m_timer && m_timer->isActive();
}

void CatalogInUseClaim::refresh()
{
    // The catalog may have lost its file since the timer started; there is then no package to
    // refresh.
    if (!m_catalog.fileURL()) {
        stopRefresh();
        return;
    }
    const QString package = *m_catalog.fileURL();
    const QString session = m_session;
    QPointer<Catalog> self(&m_catalog);
    QtConcurrent::run(WorkPool::shared(), [package] {
        WorkPool::lowerThisThread();
        return CatalogInUse::read(package);
    }).then(&m_catalog, [self, package, session](const std::optional<CatalogInUse::Marker>& marker) {
        if (!self)
            return;
        // Runs on the main thread, since liveness() walks the open catalogs. The path and session
        // are those from the start of the tick.
        if (CatalogInUse::onRefresh(marker, session, QDateTime::currentDateTimeUtc(), liveness(package))
            == CatalogInUse::RefreshStep::displaced) {
            // Another live session took the catalog over: keep its marker and
            // stop refreshing; the next save is checked against the stamp.
            self->m_openElsewhereBy = marker->who();
            self->m_inUse.stopRefresh();
            return;
        }
        self->m_inUse.writeMarkerInBackground(package, MarkerWrite::refresh);
    });
}

void CatalogInUseClaim::writeMarkerInBackground(const QString& package, MarkerWrite kind)
{
    const QString session = m_session;
    // The date as known before the write, to compare with the package's afterwards. Only if the
    // two agree to the millisecond is the document's date moved along; a difference of 1 ms or
    // more may be a real change on disk and must stay visible.
    const std::optional<QDateTime> documentDate = m_catalog.fileModificationDate();
    Catalog* catalog = &m_catalog;
    QPointer<Catalog> self(catalog);
    // Taken here: the open catalogs are the main thread's.
    CatalogInUse::Liveness live = liveness(package);
    PackageWrites::run(m_catalog.packageQueue(), [catalog, self, package, session, documentDate, kind, live] {
        PackageDate::Kept kept;
        {
            std::lock_guard lock(catalog->writeLock());
            // A claim skips this test and replaces whatever marker is there, since the decision to
            // open has already been taken.
            if (kind == MarkerWrite::refresh
                && CatalogInUse::onRefresh(
                       CatalogInUse::read(package), session, QDateTime::currentDateTimeUtc(), live)
                    == CatalogInUse::RefreshStep::displaced)
                return;
            kept = PackageDate::keep(package, {}, {}, [&] {
                CatalogInUse::write(
                    CatalogInUse::current(session, QDateTime::currentDateTimeUtc(), package), package);
            });
        }
        // The document's date follows the package's when the two matched before,
        // so the marker never makes the catalog look changed on disk.
        if (!documentDate || !kept.before || !kept.after
            || std::abs(kept.before->msecsTo(*documentDate)) >= 1)
            return;
        // Back on the main thread the date is compared once more: if it was set anew while the
        // write was queued, for example by a save, the newer value stays.
        MainDelivery::post([self, documentDate, after = *kept.after] {
            if (self && self->fileModificationDate() == documentDate)
                self->setFileModificationDate(after);
        });
    });
}

CatalogInUse::Liveness CatalogInUseClaim::liveness(const QString& package)
{
    // Compared in canonical form, so a catalog opened through a link counts as having the same
    // package open.
    const QString here = PathText::canonical(package);
    QStringList sessions;
    // A catalog being closed no longer holds its package, whether or not the
    // removal of its marker has been written yet.
    for (const Catalog* open : Catalog::openCatalogs())
        if (open->fileURL() && !open->library().isClosed && PathText::canonical(*open->fileURL()) == here)
            sessions.append(open->inUseSession());
    return CatalogInUse::Liveness::forPackage(package, sessions);
}

// Takes the same queue and lock as the marker writes, so the check of the session and the deletion
// are not interleaved with a write by this catalog.
void CatalogInUseClaim::removeMarkerInBackground(const QString& package)
{
    const QString session = m_session;
    Catalog* catalog = &m_catalog;
    PackageWrites::run(m_catalog.packageQueue(), [catalog, package, session] {
        std::lock_guard lock(catalog->writeLock());
        PackageDate::keep(package, {}, {}, [&] { CatalogInUse::remove(session, package); });
    });
}

} // namespace vt
