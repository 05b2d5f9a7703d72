#include "filestate/RefusalText.h"

namespace vt::RefusalText {

QString word(CatalogOnlyNoun noun, qint64 count)
{
    const bool one = count == 1;
    switch (noun) {
    case CatalogOnlyNoun::video:
        return one ? QStringLiteral("video") : QStringLiteral("videos");
    case CatalogOnlyNoun::audio:
        return one ? QStringLiteral("audio file") : QStringLiteral("audio files");
    case CatalogOnlyNoun::document:
        return one ? QStringLiteral("document") : QStringLiteral("documents");
    case CatalogOnlyNoun::model3D:
        return one ? QStringLiteral("3D model") : QStringLiteral("3D models");
    case CatalogOnlyNoun::image:
        return one ? QStringLiteral("image file") : QStringLiteral("image files");
    case CatalogOnlyNoun::mixed:
        break;
    }
    return one ? QStringLiteral("item") : QStringLiteral("items");
}

} // namespace vt::RefusalText
