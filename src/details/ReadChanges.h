#pragma once

#include "details/Rebuild.h"
#include "library/ChangesReading.h"
#include "library/ItemSnapshot.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

namespace vt {

class ImageLibrary;

// Taking in files that changed under the catalog: reading the changes another
// application saved into them, and updating an item to the different file now
// at its path. Reads go through the catalog's Rebuild (its seams, its rebuild
// in place and its adopting of stamps). The library hands its members of the
// same names over to this. Made and used on the main thread; one per catalog,
// owned by the catalog's work.
class ReadChanges : public QObject, public ChangesReading {
    Q_OBJECT
public:
    ReadChanges(ImageLibrary& library, Rebuild& rebuild);

    // Takes into the chosen items what another application saved into their
    // files, keeping the catalog's label and edits; one undo step. Only items
    // whose note says another application changed them are read; beeps and
    // says so when there is none.
    void readChanges(const QList<QUuid>& ids) override;
    // Update to New File: rebuilds the item from the different file now at its
    // path, as one undo step; it is drawn as a placeholder meanwhile and for
    // the library's `placeholderMilliseconds` after.
    void swapChangedTile(const QUuid& id) override;

private:
    void takeIn(
        const QList<Rebuild::Reread>& reads, const QList<ItemSnapshot>& snapshots, const QSet<QUuid>& ids);

    ImageLibrary& m_library;
    Rebuild& m_rebuild;
};

} // namespace vt
