#pragma once

#include "library/ImageAsset.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <utility>

namespace vt {

class ImageLibrary;

// The selection commands of one library, the reaction to every change of its
// selection, and the second reveal after the layout settled. The selection and
// its anchor are the library's published values. Owned by the library; main thread.
class LibrarySelection {
public:
    explicit LibrarySelection(ImageLibrary& library);
    LibrarySelection(const LibrarySelection&) = delete;
    LibrarySelection& operator=(const LibrarySelection&) = delete;

    void selectAll();
    // Whether the selection holds the ids of every item of `items` and no
    // other, as Select All left it over the shown list `items` shares. Known
    // from the revisions of then: any later change of the selection or of the
    // shown list ends it, and callers walk the items as before.
    bool selectsAllOf(const QList<ImageAsset>& items) const;
    void deselectAll();
    void selectSingle(const QUuid& id);
    // Takes the grid's selection and anchor as they are.
    void syncFromGrid(QSet<QUuid> ids, std::optional<QUuid> anchor);
    // Keyboard focus landed on the item: not a choice of the user's.
    void land(const QUuid& id);
    // Reveals the selection now and once more 0.25 s after the last request.
    void keepInView();
    // A reveal after the last keep-in-view request is still to come.
    bool keepInViewPending() const { return m_keepInViewSettle.isActive(); }
    // In library order.
    QStringList selectedURLs() const;
    // Opens the find bar and hands it the keys.
    void openFind();
    // Selects the items and makes them visible; the number found.
    int selectRevealing(const QSet<QUuid>& ids);
    // Keeps only what is shown selected, and the anchor when it is shown.
    void pruneToVisible();

private:
    void changed(const QSet<QUuid>& previous);
    void warmOpenWith();

    ImageLibrary& m_library;
    QTimer m_keepInViewSettle;
    // The selection's and the shown list's revisions when Select All took
    // every shown item.
    std::optional<std::pair<quint64, std::uint64_t>> m_allSelectedAt;
};

} // namespace vt
