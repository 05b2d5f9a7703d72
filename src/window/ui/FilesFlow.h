#pragma once

#include "window/ui/CatalogTarget.h"

#include "window/FileManagerReveal.h"

#include <QObject>

#include <functional>

namespace vt {

// Copy and Show in File Manager for the selected items. Both look at the
// files off the main thread first: Copy puts the files that exist on the
// clipboard; Show in File Manager shows those that are there and offers to
// select the ones that could not be located. Main thread; the looks run on
// the thread pool and report back through MainDelivery.
class FilesFlow : public QObject {
    Q_OBJECT
public:
    FilesFlow(CatalogTarget target, QObject* parent);

    void copySelectedFiles();
    void revealSelected();

    // Shows files in the file manager; whether it answered. Tests put their own here.
    std::function<bool(const QStringList& paths)> showInFileManager = &FileManagerReveal::show;

private:
    CatalogTarget m_target;
};

} // namespace vt
