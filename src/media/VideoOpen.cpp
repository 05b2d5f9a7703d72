#include "media/VideoOpen.h"

#include "filestate/FileStateCheck.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QPointer>

namespace vt::VideoOpen {

LoadedAsset load(const QString& path)
{
    LoadedAsset loaded;
    loaded.asset = MediaFormats::avAsset(path);
    if (!FileStateCheck::refusesOpen(path))
        loaded.info = MovieInfo::read(loaded.asset.path, loaded.asset.typeCode);
    return loaded;
}

void asset(const QString& path, QObject* context, std::function<void(LoadedAsset)> done)
{
    QPointer<QObject> guard(context);
    WorkPool::start([path, guard, done = std::move(done)]() mutable {
        LoadedAsset loaded = load(path);
        MainDelivery::post([guard, done = std::move(done), loaded = std::move(loaded)]() mutable {
            if (guard)
                done(std::move(loaded));
        });
    });
}

} // namespace vt::VideoOpen
