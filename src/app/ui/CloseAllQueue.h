#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace vt {

class Catalog;
class CatalogDocumentController;

// Close All: every catalog in turn, front window first, each asked its close
// questions in front; a cancel stops the whole run. Main thread.
class CloseAllQueue : public QObject {
    Q_OBJECT
public:
    explicit CloseAllQueue(CatalogDocumentController& controller, QObject* parent = nullptr);

    // Nothing while a Close All is under way.
    void closeAll();
    bool isClosing() const { return !m_queue.isEmpty(); }

private:
    void closeNext();
    void answered(Catalog* catalog, bool shouldClose);

    CatalogDocumentController& m_controller;
    QList<QPointer<Catalog>> m_queue;
};

} // namespace vt
