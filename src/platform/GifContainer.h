#pragma once

#include <QIODevice>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

// The container properties of a GIF file as the image readers report them: a
// "{GIF}" dictionary with the loop count, one "FrameInfo" entry per image with its
// delay in seconds (as stored, not clamped), and the comment texts ("Comment",
// then "Comment1", "Comment2" ...). Walks the blocks without decoding pictures.
namespace GifContainer {

inline constexpr char gifDictionary[] = "{GIF}";
inline constexpr char loopCount[] = "LoopCount";
inline constexpr char frameInfo[] = "FrameInfo";
inline constexpr char delayTime[] = "DelayTime";
inline constexpr char comment[] = "Comment";

struct Properties {
    QVariantMap container;
    int imageCount = 0;
};

// None when the data do not start as a GIF. A file cut short gives what came before the cut.
std::optional<Properties> read(QIODevice& device);
std::optional<Properties> read(const QString& filePath);

} // namespace GifContainer
} // namespace vt
