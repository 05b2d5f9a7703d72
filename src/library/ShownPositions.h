#pragma once

#include "library/ImageAsset.h"
#include "library/PositionIndex.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;

// Where the items of the list a view shows stand, by id. While the list is the
// library's own list of items (no label filter, no find) the library's index
// answers, so a view of a million items keeps no index of its own; for any
// other list an index of it is made when first asked. The view keeps its list
// and hands it in with each question; nothing here holds it. Main thread.
class ShownPositions {
public:
    explicit ShownPositions(const ImageLibrary& library);

    // The view's list holds other items or another order from now on (the
    // same items anew, each where it stood, need no word).
    void listChanged();

    // The first position of the item in `items`, the view's list; none when it is not there.
    std::optional<qsizetype> positionOf(const QList<ImageAsset>& items, const QUuid& id) const;

    // How many times an index of a list other than the library's was made here.
    int ownBuilds() const { return m_builds + m_own.builds(); }

private:
    const ImageLibrary& m_library;
    // Raised with every new list: the revision the own index is made for.
    quint64 m_list = 0;
    PositionIndex m_own;
    int m_builds = 0; // of the indexes let go of
};

} // namespace vt
