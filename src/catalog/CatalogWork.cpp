#include "catalog/CatalogWork.h"

#include "capture/GPSCensus.h"
#include "details/DetailsPass.h"
#include "details/ReadChanges.h"
#include "details/Rebuild.h"
#include "library/ImageLibrary.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
    , m_detailsPass(std::make_unique<DetailsPass>(library))
    , m_rebuild(std::make_unique<Rebuild>(library))
    , m_readChanges(std::make_unique<ReadChanges>(library, *m_rebuild))
{
    // The library's hand-overs reach this catalog's pipelines.
    library.setDetailsPass(m_detailsPass.get());
    library.setReadChanges(m_readChanges.get());
}

CatalogWork::~CatalogWork()
{
    m_library.setReadChanges(nullptr);
    m_library.setDetailsPass(nullptr);
}

} // namespace vt
