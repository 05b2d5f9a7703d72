#pragma once

#include "window/ui/CatalogTarget.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vt {

// The adding commands of a catalog window: Choose Folder fills a new,
// untouched catalog or opens a new window for the folder; Finish Adding asks
// first, then looks for each source of the unfinished add off the main thread
// and asks about each one that cannot be found (Locate, Skip, Cancel);
// the lists of files not yet added and not added open in a file list window.
// Main thread; the searches run on the thread pool and report back through
// MainDelivery.
class AddFlow : public QObject {
    Q_OBJECT
public:
    AddFlow(CatalogTarget target, QObject* parent);

    void chooseFolder();
    void finishAdding();
    void showFilesNotYetAdded();
    void showFilesNotAdded();

private:
    struct Resolved {
        QString path;
        bool isFolder = false;
        std::optional<QString> found;
    };
    void resumeAdding();
    void resumeAdding(const QList<Resolved>& pairs);

    CatalogTarget m_target;
};

} // namespace vt
