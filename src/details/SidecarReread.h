#pragma once

#include "details/DetailsSeams.h"

#include <QObject>

#include <functional>

namespace vt {

class ImageLibrary;

// Reads again the sidecars that could not be read when their items were added,
// at the end of an add, off the main thread. Made and used on the main thread;
// owned by the catalog's DetailsPass, whose seams it reads.
class SidecarReread : public QObject {
    Q_OBJECT
public:
    SidecarReread(ImageLibrary& library, const DetailsSeams& seams);

    // `done` gets, on the main thread, the number of items whose sidecar values
    // were stored (at once with 0 when no item has one); never when this is
    // gone first. Sidecars on drives that do not answer, or whose read outlasts
    // the limit, stay unreadable.
    void rereadUnreadableSidecars(std::function<void(int stored)> done);

private:
    ImageLibrary& m_library;
    const DetailsSeams& m_seams;
};

} // namespace vt
