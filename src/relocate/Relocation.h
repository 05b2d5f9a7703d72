#pragma once

#include "library/AccessRoot.h"
#include "library/IdentityMap.h"
#include "library/OwnFileOperations.h"
#include "library/Relocating.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// The relocation of one catalog: finds again by file identity the dragged-out
// items that went missing, answers the identity search of Locate Missing,
// follows root folders moved while the catalog was closed, and reconnects
// located items as one undoable step. Folder walks, bookmark resolution and
// file reads run in the background on copies; their results are applied on
// the main thread, dropped when a newer search started or the catalog went.
// Owned by the catalog's work. Main thread.
class Relocation : public QObject, public Relocating {
    Q_OBJECT
public:
    struct Seams {
        std::function<void(std::function<void()>)> background;
        std::function<QDateTime()> now;
        // Identity map of the files under roots on the wanted volumes.
        std::function<IdentityMap(
            const QStringList& roots, const QSet<QString>& volumes, const QSet<QString>& extensions)>
            identityMap;
    };

    explicit Relocation(ImageLibrary& library);
    Relocation(ImageLibrary& library, Seams seams);
    ~Relocation() override;

    void relocateMissing(const QSet<QUuid>& missing) override;
    void findRelocations(const Pairs& pairs, const QStringList& rootPaths, Found found) override;
    int reconnect(const QHash<QUuid, QString>& located, bool announce) override;
    // Roots on other drives that opening could not resolve: those that moved
    // are followed, with the items under them.
    void followMovedRoots(const QList<AccessRoot>& roots);

private:
    void followUp(const QHash<QUuid, QString>& paths, std::shared_ptr<OwnFileOperations::Mark> mark);

    ImageLibrary& m_library;
    Seams m_seams;
    // A newer search drops an earlier one's result.
    quint64 m_search = 0;
};

} // namespace vt
