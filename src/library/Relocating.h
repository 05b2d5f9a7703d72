#pragma once

#include "library/AccessRoot.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace vt {

// Following moved files and reconnecting located ones, as the library hands
// it over: the catalog's relocation serves it (see CatalogWork). Main thread.
class Relocating {
public:
    virtual ~Relocating() = default;

    using Pairs = QList<QPair<QUuid, FileIdentity>>;
    using Found = std::function<void(const QHash<QUuid, QString>& found)>;

    // Items just reported missing, some of them dragged out moments ago.
    virtual void relocateMissing(const QSet<QUuid>& missing) = 0;
    // Where files with these identities lie now under the roots; `found` runs
    // later on the main thread, not at all once the catalog has gone.
    virtual void findRelocations(const Pairs& pairs, const QStringList& rootPaths, Found found) = 0;
    // Points the items at their located files as one undoable step; how many.
    virtual int reconnect(const QHash<QUuid, QString>& located, bool announce) = 0;
};

} // namespace vt
