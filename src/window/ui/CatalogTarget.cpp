/*
 * Gives window commands their catalog, library, status line and alerts through two QPointers, so
 * that an object destroyed in the meantime reads as null instead of a stale address. The library
 * is reached through the catalog, and alerts use the asker of the window, or an empty one once it
 * is gone.
 */
#include "window/ui/CatalogTarget.h"

#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "window/RefusalNotice.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"

#include <QApplication>

namespace vt {

CatalogTarget::CatalogTarget(Catalog& catalog, CatalogWindow& window)
    : m_catalog(&catalog)
    , m_window(&window)
{
}

Catalog* CatalogTarget::catalog() const
{
    return m_catalog.data();
}

CatalogWindow* CatalogTarget::window() const
{
    return m_window.data();
}

ImageLibrary* CatalogTarget::library() const
{
    return m_catalog ? &m_catalog->library() : nullptr;
}

QString CatalogTarget::catalogName() const
{
    // A catalog that is gone is passed on as an empty name, which leaves the wording to
    // WindowWords.
    return WindowWords::catalogName(m_catalog ? m_catalog->displayName() : QString());
}

void CatalogTarget::beep() const
{
    // The catalog's library rings through whoever shows it.
    if (ImageLibrary* shown = library())
        shown->beep();
    else
        QApplication::beep();
}

void CatalogTarget::flash(const QString& text) const
{
    if (ImageLibrary* lib = library())
        lib->flashStatus(text, std::nullopt);
}

QPointer<QMessageBox> CatalogTarget::ask(
    const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) const
{
    return WindowAlerts::ask(
        alert, std::move(answered), m_window ? m_window->alertAsker : WindowAlerts::Asker {});
}

WindowAlerts::Answer CatalogTarget::askModal(const WindowAlerts::Alert& alert) const
{
    return WindowAlerts::askModal(alert, m_window ? m_window->alertAsker : WindowAlerts::Asker {});
}

void CatalogTarget::tellUnlessSilenced(
    const WindowWords::Texts& texts, const QString& key, bool applicationModal) const
{
    WindowAlerts::Alert alert;
    // An application-modal notice is given no window to attach to.
    if (applicationModal)
        alert.modalOnly = true;
    else
        alert.window = window();
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.suppression = RefusalNotice::boxTitle;
    // The answer handler carries the key, so the setting changes when the notice is answered,
    // which may be after this call has returned.
    ask(alert, WindowAlerts::rememberingSuppression(key));
}

} // namespace vt
