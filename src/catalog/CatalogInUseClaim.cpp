#include "catalog/Catalog.h"

#include "adding/PackageDate.h"
#include "catalog/CatalogInUse.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "platform/MainDelivery.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace vt {

std::chrono::milliseconds& Catalog::inUseRefreshInterval()
{
    static std::chrono::milliseconds interval = std::chrono::seconds(CatalogInUse::refreshSeconds);
    return interval;
}

void Catalog::claimInUse()
{
    if (!fileURL() || PreviousCopies::isInBackups(fileURL()) || m_openReadOnly)
        return;
    writeMarkerInBackground(*fileURL());
    stopInUseRefresh();
    m_inUseTimer = new QTimer(this);
    m_inUseTimer->setInterval(inUseRefreshInterval());
    connect(m_inUseTimer, &QTimer::timeout, this, &Catalog::refreshInUse);
    m_inUseTimer->start();
}

void Catalog::stopInUseRefresh()
{
    delete m_inUseTimer;
    m_inUseTimer = nullptr;
}

bool Catalog::isRefreshingInUse() const
{
    return m_inUseTimer && m_inUseTimer->isActive();
}

void Catalog::refreshInUse()
{
    if (!fileURL()) {
        stopInUseRefresh();
        return;
    }
    const QString package = *fileURL();
    const QString session = m_inUseSession;
    QPointer<Catalog> self(this);
    QtConcurrent::run([package] {
        return CatalogInUse::read(package);
    }).then(this, [self, package, session](const std::optional<CatalogInUse::Marker>& marker) {
        if (!self)
            return;
        if (CatalogInUse::onRefresh(marker, session, QDateTime::currentDateTimeUtc())
            == CatalogInUse::RefreshStep::displaced) {
            // Another live session took the catalog over: keep its marker and
            // stop refreshing; the next save is checked against the stamp.
            self->m_openElsewhereBy = marker->who();
            self->stopInUseRefresh();
            return;
        }
        self->writeMarkerInBackground(package, MarkerWrite::refresh);
    });
}

void Catalog::writeMarkerInBackground(const QString& package, MarkerWrite kind)
{
    const QString session = m_inUseSession;
    const std::optional<QDateTime> documentDate = fileModificationDate();
    QPointer<Catalog> self(this);
    PackageWrites::run(*m_packageQueue, [this, self, package, session, documentDate, kind] {
        PackageDate::Kept kept;
        {
            std::lock_guard lock(writeLock());
            if (kind == MarkerWrite::refresh
                && CatalogInUse::onRefresh(
                       CatalogInUse::read(package), session, QDateTime::currentDateTimeUtc())
                    == CatalogInUse::RefreshStep::displaced)
                return;
            kept = PackageDate::keep(
                package, {}, {}, [&] { CatalogInUse::write(CatalogInUse::current(session), package); });
        }
        // The document's date follows the package's when the two matched before,
        // so the marker never makes the catalog look changed on disk.
        if (!documentDate || !kept.before || !kept.after
            || std::abs(kept.before->msecsTo(*documentDate)) >= 1)
            return;
        MainDelivery::post([self, documentDate, after = *kept.after] {
            if (self && self->fileModificationDate() == documentDate)
                self->setFileModificationDate(after);
        });
    });
}

void Catalog::removeMarkerInBackground(const QString& package)
{
    const QString session = m_inUseSession;
    PackageWrites::run(*m_packageQueue, [this, package, session] {
        std::lock_guard lock(writeLock());
        PackageDate::keep(package, {}, {}, [&] { CatalogInUse::remove(session, package); });
    });
}

} // namespace vt
