#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

// Facts of an animated GIF from its container properties, and whether the file
// carries its own colour profile.
namespace GIFInfo {

struct Found {
    int frameCount = 0;
    std::optional<double> duration; // sum of the frame delays, seconds
    std::optional<int> loopCount;
    std::optional<QString> comment; // one comment per line

    bool operator==(const Found& other) const = default;
};

// None when there are no properties or no GIF dictionary among them.
std::optional<Found> from(const std::optional<QVariantMap>& container, int frameCount);

// True when the first MiB of the file holds the ICC profile extension.
bool hasOwnProfile(const QString& filePath);

} // namespace GIFInfo
} // namespace vt
