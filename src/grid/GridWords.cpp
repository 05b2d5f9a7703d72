/*
 * Supplies the fixed English words for tile details, text sizes and badge tips. Each function
 * depends only on its argument, if it has one, and keeps no changing state.
 */
#include "grid/GridWords.h"

#include <utility>

namespace vt::GridWords {

QString detailTitle(TileDetails detail)
{
    // Searched from the top; a detail without an entry here gets an empty string, so a new one
    // needs its own row. The titles are read as Latin-1.
    static const std::pair<TileDetails, const char*> titles[] = {
        { TileDetails::fileName, "File Name" },
        { TileDetails::rating, "Rating" },
        { TileDetails::captureDate, "Capture Date" },
        { TileDetails::title, "Title" },
        { TileDetails::description, "Description" },
        { TileDetails::people, "People" },
        { TileDetails::camera, "Camera" },
        { TileDetails::dimensions, "Dimensions" },
        { TileDetails::duration, "Duration" },
        { TileDetails::fileType, "File Type" },
        { TileDetails::fileSize, "File Size" },
        { TileDetails::locationBadge, "Location Badge" },
    };
    for (const auto& [shown, title] : titles) {
        if (shown == detail)
            return QString::fromLatin1(title);
    }
    return {};
}

QString textSizeName(TileTextSize size)
{
    switch (size.value) {
    case TileTextSize::small:
        return QStringLiteral("Small");
    case TileTextSize::medium:
        return QStringLiteral("Medium");
    case TileTextSize::large:
        return QStringLiteral("Large");
    // Leaves the switch for the return below it, which also serves a value that matches no case.
    case TileTextSize::extraLarge:
        break;
    }
    return QStringLiteral("Extra Large");
}

QString locationBadgeTip()
{
    return QStringLiteral("Has a location");
}

QString clockBadgeTip()
{
    return QStringLiteral("The capture time is uncertain");
}

QString catalogOnlyBadgeTip()
{
    return QStringLiteral("Changes are saved in the catalog only");
}

} // namespace vt::GridWords
