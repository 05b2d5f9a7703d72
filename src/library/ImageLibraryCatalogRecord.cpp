#include "library/ImageLibrary.h"

namespace vt {

namespace {

double lastTouched(const UnfinishedAdd& record)
{
    return (record.updated ? *record.updated : record.started).secondsSince2001;
}

} // namespace

ImageLibrary::OpeningPasses& ImageLibrary::openingPasses()
{
    static OpeningPasses passes;
    return passes;
}

void ImageLibrary::restoreUnfinishedAdd(
    std::optional<UnfinishedAdd> saved, std::optional<UnfinishedAdd> local)
{
    std::optional<UnfinishedAdd> chosen = std::move(saved);
    if (local && (!chosen || lastTouched(*local) > lastTouched(*chosen)))
        chosen = std::move(local);
    unfinishedAdd.set(std::move(chosen));
    if (unfinishedAdd.get() && openingPasses().recountUnfinishedAdd)
        openingPasses().recountUnfinishedAdd(*this);
}

} // namespace vt
