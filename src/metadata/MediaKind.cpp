#include "metadata/MediaKind.h"

#include "metadata/MediaFormats.h"

namespace vt {

MediaKind MediaKind::of(const QString& filePath)
{
    const QString extension = MediaFormats::ext(filePath);
    if (MediaFormats::videoExtensions().contains(extension))
        return video;
    if (MediaFormats::audioExtensions().contains(extension))
        return audio;
    if (MediaFormats::modelExtensions().contains(extension))
        return model3D;
    if (MediaFormats::imageExtensions().contains(extension))
        return image;
    return document;
}

std::optional<MediaKind> MediaKind::fromRawValue(const QString& raw)
{
    for (Value kind : { image, video, audio, document, model3D })
        if (MediaKind(kind).rawValue() == raw)
            return MediaKind(kind);
    return std::nullopt;
}

QString MediaKind::rawValue() const
{
    switch (value) {
    case image:
        return QStringLiteral("image");
    case video:
        return QStringLiteral("video");
    case audio:
        return QStringLiteral("audio");
    case document:
        return QStringLiteral("document");
    case model3D:
        break;
    }
    return QStringLiteral("model3D");
}

QString MediaKind::displayName() const
{
    switch (value) {
    case image:
        return QStringLiteral("Image");
    case video:
        return QStringLiteral("Video");
    case audio:
        return QStringLiteral("Audio");
    case document:
        return QStringLiteral("Document");
    case model3D:
        break;
    }
    return QStringLiteral("3D Model");
}

} // namespace vt
