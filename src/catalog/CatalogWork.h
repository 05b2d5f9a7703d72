#pragma once

#include <memory>

namespace vt {

class CatalogPictures;
class GPSCensus;
class ImageLibrary;

// The background work that drives one catalog's library. Each pipeline is an
// object of its own subsystem, made with the catalog, talking to the library
// through its model, and gone before the library is. Where one pipeline's end
// starts another, the hand-over is wired here, so the pipelines do not know of
// each other. Main thread.
class CatalogWork {
public:
    explicit CatalogWork(ImageLibrary& library);
    ~CatalogWork();
    CatalogWork(const CatalogWork&) = delete;
    CatalogWork& operator=(const CatalogWork&) = delete;

    GPSCensus& gpsCensus() { return *m_gpsCensus; }
    CatalogPictures& pictures() { return *m_pictures; }

private:
    ImageLibrary& m_library;
    std::unique_ptr<GPSCensus> m_gpsCensus;
    std::unique_ptr<CatalogPictures> m_pictures;
};

} // namespace vt
