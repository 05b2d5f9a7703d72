#pragma once

#include "window/WindowWords.h"
#include "window/ui/WindowAlerts.h"

#include <QPointer>
#include <QString>

namespace vt {

class Catalog;
class CatalogWindow;
class ImageLibrary;

// What a command of a catalog window acts on: the catalog (and through it
// its library) and the window its sheets attach to. Either may be gone by the
// time a question is answered or background work reports, so every flow asks
// anew and does nothing once they are. Main thread.
class CatalogTarget {
public:
    CatalogTarget(Catalog& catalog, CatalogWindow& window);

    Catalog* catalog() const;
    ImageLibrary* library() const;
    CatalogWindow* window() const;

    // The catalog's name as questions and titles quote it.
    QString catalogName() const;
    // The library's beep when one is installed, else the system's.
    void beep() const;
    // A transient message in the window's status line.
    void flash(const QString& text) const;
    // The window's alerts, through the asker the window holds (none: the real alert).
    QPointer<QMessageBox> ask(const WindowAlerts::Alert& alert, WindowAlerts::Answered answered = {}) const;
    WindowAlerts::Answer askModal(const WindowAlerts::Alert& alert) const;
    // A notice with a do-not-show-again box, on the window or application-modal:
    // the box ticked, the setting `key` turns true for good.
    void tellUnlessSilenced(
        const WindowWords::Texts& texts, const QString& key, bool applicationModal = false) const;

private:
    QPointer<Catalog> m_catalog;
    QPointer<CatalogWindow> m_window;
};

} // namespace vt
