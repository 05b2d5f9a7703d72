#include "app/ui/InUseKeeper.h"

#include "catalog/CatalogInUse.h"
#include "app/ui/InUseAlert.h"
#include "app/InUseWords.h"
#include "catalog/Catalog.h"
#include "catalog/PreviousCopies.h"

#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

namespace vt::InUseKeeper {

namespace {

constexpr const char* kTimerName = "vtInUseTimer";

QTimer* timerOf(const Catalog& catalog)
{
    return catalog.findChild<QTimer*>(QString::fromLatin1(kTimerName), Qt::FindDirectChildrenOnly);
}

bool isBackup(const Catalog& catalog)
{
    return PreviousCopies::isInBackups(catalog.fileURL());
}

void refresh(QPointer<Catalog> catalog)
{
    if (!catalog || !catalog->fileURL()) {
        if (catalog)
            stop(*catalog);
        return;
    }
    const QString package = *catalog->fileURL();
    const QString session = catalog->inUseSession();
    QtConcurrent::run([package] {
        return CatalogInUse::read(package);
    }).then(catalog.data(), [catalog, session](const std::optional<CatalogInUse::Marker>& marker) {
        if (!catalog)
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (CatalogInUse::onRefresh(marker, session, now) == CatalogInUse::RefreshStep::displaced) {
            // Another session took the catalog over: keep its marker, stop
            // refreshing; the next save is checked against the stamp.
            catalog->setOpenReadOnly(catalog->openReadOnly(), marker->who());
            stop(*catalog);
            return;
        }
        catalog->claimInUse();
    });
}

} // namespace

std::chrono::milliseconds& refreshInterval()
{
    static std::chrono::milliseconds interval = std::chrono::seconds(CatalogInUse::refreshSeconds);
    return interval;
}

void claim(Catalog& catalog)
{
    if (!catalog.fileURL() || isBackup(catalog) || catalog.openReadOnly())
        return;
    catalog.claimInUse();
    stop(catalog);
    auto* timer = new QTimer(&catalog);
    timer->setObjectName(QString::fromLatin1(kTimerName));
    timer->setInterval(refreshInterval());
    QPointer<Catalog> weak(&catalog);
    QObject::connect(timer, &QTimer::timeout, timer, [weak] { refresh(weak); });
    timer->start();
}

void stop(Catalog& catalog)
{
    if (QTimer* timer = timerOf(catalog)) {
        timer->stop();
        delete timer;
    }
}

bool isRefreshing(const Catalog& catalog)
{
    QTimer* timer = timerOf(catalog);
    return timer && timer->isActive();
}

void checkOnOpen(Catalog& catalog, QWidget* window, std::function<void()> closeCatalog)
{
    if (!catalog.fileURL() || isBackup(catalog) || !window)
        return;
    const QString package = *catalog.fileURL();
    const std::optional<CatalogInUse::Marker> marker
        = catalog.prereadMarker() ? *catalog.prereadMarker() : CatalogInUse::read(package);
    const CatalogInUse::OpenStep step
        = CatalogInUse::onOpen(marker, catalog.inUseSession(), QDateTime::currentDateTimeUtc());
    if (step == CatalogInUse::OpenStep::claim) {
        claim(catalog);
        return;
    }
    const bool sameMachine = step == CatalogInUse::OpenStep::askSameMachine;
    catalog.setOpenReadOnly(false, InUseWords::openElsewhereBy(*marker, sameMachine));
    QPointer<Catalog> weak(&catalog);
    InUseAlert::show(window, catalog.displayName(), *marker, sameMachine,
        [weak, closeCatalog = std::move(closeCatalog)](int response) {
            if (!weak)
                return;
            switch (response) {
            case InUseAlert::openAnyway:
                claim(*weak);
                break;
            case InUseAlert::openReadOnly:
                weak->setOpenReadOnly(true, weak->openElsewhereBy());
                weak->refreshEditedTitle();
                break;
            default:
                QTimer::singleShot(0, weak.data(), [closeCatalog] {
                    if (closeCatalog)
                        closeCatalog();
                });
                break;
            }
        });
}

} // namespace vt::InUseKeeper
