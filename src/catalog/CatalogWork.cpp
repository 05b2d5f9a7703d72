#include "catalog/CatalogWork.h"

#include "capture/GPSCensus.h"
#include "library/ImageLibrary.h"
#include "previews/CatalogPictures.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
    , m_pictures(std::make_unique<CatalogPictures>(library))
{
    // The library's picture requests, passes and sharpening reach the catalog's pictures.
    m_library.setPictures(m_pictures.get());
}

CatalogWork::~CatalogWork()
{
    m_library.setPictures(nullptr);
}

} // namespace vt
