#pragma once

#include "metadata/PictureSources.h"
#include "platform/MovieInfo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

// Opening a video or audio file for playing: the container is read on a
// worker of its own (never on the main thread, which a slow or stalled drive
// would hold up), and the answer comes back on the main thread. Opening never
// fails: a file that cannot be played still gives an asset, and the failure
// shows when the player tries it. Nothing is cached.
namespace VideoOpen {

struct LoadedAsset {
    MovieAsset asset;
    // What the container says; none when it did not open as a movie.
    std::optional<MovieInfo> info;
};

// Runs on a worker; any thread.
LoadedAsset load(const QString& path);

// `done` runs on the main thread, unless the context is gone first. Calls for
// different files may finish in any order.
void asset(const QString& path, QObject* context, std::function<void(LoadedAsset)> done);

} // namespace VideoOpen
} // namespace vt
