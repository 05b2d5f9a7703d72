#include "catalog/CatalogWork.h"

#include "capture/GPSCensus.h"
#include "embed/EmbedRun.h"
#include "library/ImageLibrary.h"

namespace vt {

CatalogWork::CatalogWork(ImageLibrary& library)
    : m_library(library)
    , m_gpsCensus(std::make_unique<GPSCensus>(library))
    , m_embedRun(std::make_unique<EmbedRun>(library))
{
    m_library.setEmbedding(m_embedRun.get());
}

CatalogWork::~CatalogWork()
{
    m_library.setEmbedding(nullptr);
}

} // namespace vt
