/*
 * Builds the table of overlay fields once, on first use, and hands out a reference to that single
 * list. Rows may move freely to change the order shown, but the bit values are what gets stored,
 * so changing one would alter the meaning of saved settings.
 */
#include "slideshow/SlideshowOverlayField.h"

namespace vt {

const QList<SlideshowOverlayField::Row>& SlideshowOverlayField::ordered()
{
    static const QList<Row> rows {
        { filename, QStringLiteral("Filename"), false },
        { title, QStringLiteral("Title"), false },
        { description, QStringLiteral("Description"), true },
        { captureDate, QStringLiteral("Capture/Creation Date"), false },
        { rating, QStringLiteral("Rating"), false },
        { people, QStringLiteral("People"), true },
        { sourceDevice, QStringLiteral("Source Device"), false },
        { mediaInfo, QStringLiteral("Media Info"), false },
        { photoInfo, QStringLiteral("Photo Info"), true },
        { gpsInfo, QStringLiteral("GPS Info"), false },
        { location, QStringLiteral("Location"), true },
    };
    return rows;
}

} // namespace vt
