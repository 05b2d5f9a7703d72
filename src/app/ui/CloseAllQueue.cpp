/*
 * Runs Close All as a loop spread over event-loop turns. closeAll snapshots the catalogs into
 * m_queue, closeNext asks about the head, and answered closes that catalog, drops the head and
 * schedules closeNext again. The head stays queued while its question is open, so a non-empty
 * queue doubles as the "under way" flag.
 */
#include "app/ui/CloseAllQueue.h"

#include "app/ui/CatalogDocumentController.h"
#include "catalog/Catalog.h"
#include "platform/ui/WindowOrder.h"

#include <QTimer>

namespace vt {

CloseAllQueue::CloseAllQueue(CatalogDocumentController& controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
}

void CloseAllQueue::closeAll()
{
    if (!m_queue.isEmpty())
        return;
    QList<Catalog*> taken;
    for (QWidget* window : WindowOrder::shared().orderedWindows())
        if (Catalog* catalog = m_controller.documentOf(window); catalog && !taken.contains(catalog))
            taken << catalog;
    // Catalogs whose windows are not shown come last.
    for (Catalog* catalog : m_controller.documents())
        if (!taken.contains(catalog))
            taken << catalog;
    for (Catalog* catalog : std::as_const(taken))
        m_queue << QPointer<Catalog>(catalog);
    closeNext();
}

void CloseAllQueue::closeNext()
{
    while (!m_queue.isEmpty()) {
        Catalog* catalog = m_queue.first().data();
        // The snapshot can go stale between turns: a catalog may have been destroyed, which nulls
        // its QPointer, or closed some other way. Such entries are dropped without a question.
        if (!catalog || !m_controller.documents().contains(catalog)) {
            m_queue.removeFirst();
            continue;
        }
        m_controller.bringToFront(*catalog);
        QPointer<CloseAllQueue> self(this);
        QPointer<Catalog> weak(catalog);
        m_controller.canCloseDocument(*catalog, [self, weak](bool shouldClose) {
            if (self)
                self->answered(weak.data(), shouldClose);
        });
        return;
    }
}

void CloseAllQueue::answered(Catalog* catalog, bool shouldClose)
{
    if (!shouldClose) {
        // Catalogs closed earlier in the run stay closed; emptying the queue lets a later closeAll
        // start afresh.
        m_queue.clear();
        return;
    }
    if (catalog)
        m_controller.closeDocument(*catalog);
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
    QPointer<CloseAllQueue> self(this);
    // The next question waits for a fresh event-loop turn, so a reply given synchronously does not
    // nest closeNext inside itself.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->closeNext();
    });
}

} // namespace vt
