#include "catalog/CatalogWork.h"

#include "adding/AddRun.h"
#include "capture/GPSCensus.h"
#include "library/ImageLibrary.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
    , m_addRun(std::make_unique<AddRun>(library))
{
    // The library's add commands go to this catalog's add run.
    m_library.setAddRun(m_addRun.get());
}

CatalogWork::~CatalogWork()
{
    m_library.setAddRun(nullptr);
}

} // namespace vt
