#include "catalog/CatalogWork.h"

#include "capture/GPSCensus.h"
#include "library/ImageLibrary.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
{
}

CatalogWork::~CatalogWork() = default;

} // namespace vt
