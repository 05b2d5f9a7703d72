#pragma once

#include <functional>

namespace vt {

// The details passes as the library hands them over: the catalog's pass serves
// them (see CatalogWork), so the library, the add and the opening passes can
// start and stop them without knowing the pass. Main thread.
class DetailsReading {
public:
    virtual ~DetailsReading() = default;

    virtual void readPendingDetails() = 0;
    virtual void stopDetails() = 0;
    virtual bool detailsPassActive() const = 0;
    virtual void readPendingAudioInfo() = 0;
    virtual void readVideoMakes() = 0;
    virtual void rereadUnreadableSidecars(std::function<void(int stored)> done) = 0;
};

} // namespace vt
