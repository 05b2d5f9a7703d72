/*
 * Takes the selected paths on the main thread, tests them on a pool thread and posts the outcome
 * back, because a file test can block while the clipboard, the library and alerts belong to the
 * main thread. The flow may be gone by the time a result arrives, so the later steps hold it
 * through a QPointer, and the reveal looks the library up again instead of keeping its first
 * pointer.
 */
#include "window/ui/FilesFlow.h"

#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"
#include "window/WindowCommandsFacts.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/WindowAlerts.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace vt {

FilesFlow::FilesFlow(CatalogTarget target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
{
}

void FilesFlow::copySelectedFiles()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    const QStringList paths = WindowCommandsFacts::presentSelectedURLs(*lib, DriveStatus::shared());
    if (paths.isEmpty())
        return;
    QPointer<FilesFlow> self(this);
    WorkPool::start([self, paths] {
        QList<QUrl> urls;
        for (const QString& path : paths)
            if (QFileInfo::exists(path))
                urls << QUrl::fromLocalFile(path);
        MainDelivery::post([self, urls] {
            // With no existing file the clipboard keeps what it held before.
            if (!self || urls.isEmpty())
                return;
            // The clipboard takes ownership of this object, so it is not deleted here.
            auto* data = new QMimeData;
            data->setUrls(urls);
            QGuiApplication::clipboard()->setMimeData(data);
        });
    });
}

void FilesFlow::revealSelected()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    QList<QPair<QUuid, QString>> selected;
    // Walking the assets gives the paths in library order, which the set of selected IDs could
    // not.
    for (const ImageAsset& asset : lib->assets.get())
        if (lib->selectedIDs->contains(asset.id()))
            selected << qMakePair(asset.id(), asset.path());
    if (selected.isEmpty())
        return;
    QPointer<FilesFlow> self(this);
    WorkPool::start([self, selected] {
        QSet<QUuid> absent;
        // The drive's known state is asked first, so a drive known not to answer is not touched by
        // the file test.
        for (const auto& [id, path] : selected)
            if (DriveStatus::shared().isKnownUnreachable(path) || !QFileInfo::exists(path))
                absent.insert(id);
        MainDelivery::post([self, selected, absent] {
            if (!self)
                return;
            QStringList present;
            for (const auto& [id, path] : selected)
                if (!absent.contains(id))
                    present << path;
            // A partly missing selection does both: with five selected and two absent, three are
            // shown and the alert below speaks of two out of five.
            if (!present.isEmpty() && !(self->showInFileManager && self->showInFileManager(present)))
                self->m_target.flash(WindowWords::notShownWhere(present));
            if (absent.isEmpty() || !self->m_target.library())
                return;
            WindowAlerts::Alert alert;
            alert.window = self->m_target.window();
            alert.message = WindowWords::notLocatedMessage(selected.size(), absent.size());
            alert.informative = WindowWords::notLocatedInformative(absent.size());
            alert.buttons = { QStringLiteral("OK"), WindowWords::selectMissingButton };
            alert.escapeIndex = 0;
            self->m_target.ask(alert, [self, absent](const WindowAlerts::Answer& answer) {
                if (answer.index == 1 && self && self->m_target.library())
                    self->m_target.library()->selectRevealing(absent);
            });
        });
    });
}

} // namespace vt
